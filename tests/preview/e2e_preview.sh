#!/usr/bin/env bash
# Starts the real saver in preview mode inside a host window (lumivane-preview-host) and
# checks from outside: the effect fills the host, follows a resize, and the saver ends with
# code 0 soon after the host is destroyed (or disabled); bad hosts end cleanly with code 0.
#   e2e_preview.sh --x11  ""         <lumivane-preview-host>     <lumivane>
#   e2e_preview.sh --wine <wine-run> <lumivane-preview-host.exe> <lumivane.scr>
# On Windows the saver draws in a child window of its own inside the host. Wine shows no GL
# in child windows, so there the host tool reports what the settings dialog would see (the
# child, its owner and size, boxes, how the saver ended) and, with the saver on its own
# thread (--in-process), reads frames back from the saver's context to match the formula.
# LV_PREVIEW_SHOTS=<dir> keeps the screenshots (X11) there.
set -u
mode=$1 wine=$2 host_tool=$3 saver=$4

work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null
  for p in "${pids[@]}"; do
    if kill -0 "$p" 2>/dev/null; then
      kill "$p" 2>/dev/null
      sleep 0.2
      kill -9 "$p" 2>/dev/null
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
  exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e_lib.sh"

[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
xdpyinfo >/dev/null 2>&1 || fail "display $DISPLAY does not answer"
# The single-instance guard of a saver run elsewhere on this machine must not meet ours.
export XDG_RUNTIME_DIR=$work
shots=${LV_PREVIEW_SHOTS:-$work}
mkdir -p "$shots"

# shot <x window> <file>: the window's pixels as they are on the screen, children included.
shot() { import -window "$1" "$2" 2>/dev/null; }
size_of() { identify -format "%wx%h" "$1" 2>/dev/null; }
# Pixels of the host's own magenta: where the saver does not draw.
magenta() { convert "$1" -alpha off -fill black +opaque "#FF00FF" -fill white -opaque "#FF00FF" \
  -format "%[fx:round(mean*w*h)]" info: 2>/dev/null; }
# Pixels of the streaks: clearly brighter than the dark ground.
bright() { convert "$1" -alpha off -colorspace gray -threshold 30% -format "%[fx:round(mean*w*h)]" info: 2>/dev/null; }
# drawn <x window> <WxH> <file>: the window has that size and the effect covers all of it.
drawn() {
  shot "$1" "$3" && [ "$(size_of "$3")" = "$2" ] && [ "$(magenta "$3")" = 0 ] && [ "$(bright "$3")" -gt 0 ]
}
report_line() { { tr -d '\r' <"$1"; } 2>/dev/null | grep -m1 "$2"; }

if [ "$mode" = --x11 ]; then
  # 1. A host with commands on a pipe; the saver inside it.
  mkfifo "$work/commands"
  "$host_tool" --size 240x180 --stdin -- "$saver" <"$work/commands" >"$work/host.out" 2>"$work/host.err" &
  pids+=($!)
  host_pid=$!
  exec 3>"$work/commands"
  has_host() { report_line "$work/host.out" '^host ' >/dev/null; }
  poll 10 has_host || fail "the host did not start"
  host=$(report_line "$work/host.out" '^host ' | cut -d' ' -f2)
  started=$(now_ms)
  poll 20 drawn "$host" 240x180 "$shots/x11_preview_240x180.png" ||
    fail "the effect does not fill the 240x180 host (magenta $(magenta "$shots/x11_preview_240x180.png"))"
  pass "effect fills the 240x180 host $(($(now_ms) - started)) ms after start"

  # 2. A second preview of the same window (in either spelling of its id) leaves at once;
  #    the first goes on. The guard is per window here: a full-screen run beside it may start.
  for second in "/p $host" "/p $(printf '0x%x' "$host")" "--window-id $host"; do
    t0=$(now_ms)
    # shellcheck disable=SC2086
    timeout 10 "$saver" $second >"$work/second.out" 2>&1
    code=$?
    [ "$code" -eq 0 ] || fail "second instance '$second' exit code $code"
    [ $(($(now_ms) - t0)) -lt 3000 ] || fail "second instance '$second' took $(($(now_ms) - t0)) ms"
  done
  children=$(xwininfo -children -id "$host" | grep -c '^     0x')
  [ "$children" -eq 1 ] || fail "the host has $children child windows"
  kill -0 "$host_pid" 2>/dev/null || fail "the host went away"
  pass "second copies on the same window exit 0 at once; one saver window in the host"

  # 3. The host grows: the saver's window and picture follow.
  echo "resize 320x240" >&3
  t0=$(now_ms)
  poll 10 drawn "$host" 320x240 "$shots/x11_preview_320x240.png" ||
    fail "the effect does not fill the host after the resize (size $(size_of "$shots/x11_preview_320x240.png"), magenta $(magenta "$shots/x11_preview_320x240.png"))"
  child=$(xwininfo -children -id "$host" | awk '/^     0x/{print $1; exit}')
  child_size=$(xwininfo -id "$child" | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w"x"h}')
  [ "$child_size" = 320x240 ] || fail "the saver's window is $child_size"
  pass "resized host filled again in $(($(now_ms) - t0)) ms (saver window $child_size)"

  # 4. The host goes: the saver leaves with code 0.
  echo destroy >&3
  exited() { report_line "$work/host.out" '^saver exited' >/dev/null; }
  poll 12 exited || fail "no end of the saver after the host was destroyed"
  line=$(report_line "$work/host.out" '^saver exited')
  echo "$line"
  [[ "$line" =~ ^saver\ exited\ code\ 0\ ([0-9]+)\ ms\ after\ destroy$ ]] || fail "$line"
  pass "host destroyed: saver exit code 0 after ${BASH_REMATCH[1]} ms"
  exec 3>&-
  wait "$host_pid" 2>/dev/null

  # 5. Bad hosts: a clear failure, exit code 0, no hang. On that path GLFW's terminate unloads
  #    libraries, whose allocations a sanitizer build's leak check could then not attribute;
  #    leaks are the in-process tests' business.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  for bad in 0 4294967295 "$host"; do
    t0=$(now_ms)
    timeout 10 "$saver" /p "$bad" >"$work/bad.out" 2>&1
    code=$?
    [ "$code" -eq 0 ] || fail "/p $bad: exit code $code"
    grep -q "^Debug: Failed to open window$" "$work/bad.out" || fail "/p $bad: $(cat "$work/bad.out")"
    echo "/p $bad: exit 0 after $(($(now_ms) - t0)) ms, $(grep -c . "$work/bad.out") report lines"
  done
  pass "bad hosts (0, no such window, a destroyed host) end with \"Failed to open window\" and code 0"

  # 6. The host from XSCREENSAVER_WINDOW, as xscreensaver starts its hacks.
  "$host_tool" --size 160x120 --xscreensaver --stdin -- "$saver" <"$work/commands" >"$work/xss.out" 2>"$work/xss.err" &
  pids+=($!)
  xss_pid=$!
  exec 3>"$work/commands"
  xss_host() { report_line "$work/xss.out" '^host ' >/dev/null; }
  poll 10 xss_host || fail "the second host did not start"
  host=$(report_line "$work/xss.out" '^host ' | cut -d' ' -f2)
  poll 20 drawn "$host" 160x120 "$work/xss.png" || fail "no picture in the XSCREENSAVER_WINDOW host"
  echo destroy >&3
  xss_exited() { report_line "$work/xss.out" '^saver exited' >/dev/null; }
  poll 12 xss_exited || fail "no end after the XSCREENSAVER_WINDOW host went"
  line=$(report_line "$work/xss.out" '^saver exited')
  [[ "$line" =~ ^saver\ exited\ code\ 0 ]] || fail "$line"
  exec 3>&-
  wait "$xss_pid" 2>/dev/null
  pass "XSCREENSAVER_WINDOW host drawn; $line"

  # 7. A host that vanishes while the saver starts.
  for delay in 0 0.3; do
    timeout 20 "$host_tool" --size 160x120 --step "$delay:destroy" -- "$saver" >"$work/vanish.out" 2>"$work/vanish.err"
    code=$?
    line=$(report_line "$work/vanish.out" '^saver exited')
    [ "$code" -eq 0 ] && [[ "$line" =~ ^saver\ exited\ code\ 0 ]] || fail "host gone after $delay s: host code $code, $line"
    echo "host destroyed $delay s after the start: $line"
  done
  pass "a host that vanishes during start-up: exit code 0"
  exit 0
fi

# ---- Wine ----
run_host() { timeout 90 "$wine" "$host_tool" "$@" >/dev/null 2>>"$work/host.err"; }
# Message boxes wait for a click: any of the saver's is a fault here. Noted as they come.
note_boxes() {
  local w
  for w in $(xdotool search --onlyvisible --name '^(Error|Debug)$' 2>/dev/null); do
    xdotool getwindowname "$w" 2>/dev/null >>"$work/boxes.txt"
    xdotool windowfocus --sync "$w" key Return 2>/dev/null
  done
}
: >"$work/boxes.txt"
# The end of a run in a host report: code 0, after the given command, within 250 ms of it.
# ended <report> <command> [prefix]
ended() {
  local line
  ! grep -q '^\(old \)\?box ' "$1" || fail "$1: the saver showed a box"
  line=$(report_line "$1" "^${3:-}saver exited")
  [[ "$line" =~ ^${3:-}saver\ exited\ code\ 0\ ([0-9]+)\ ms\ after\ $2$ ]] || fail "$1: $line (wanted an end after $2)"
  [ "${BASH_REMATCH[1]}" -le 250 ] || fail "$1: $line (more than 250 ms)"
  echo "$line"
}
# Every frame read back matches the formula; at least one at each of the given sizes.
frames_match() {
  local report=$1 size line
  shift
  for size in "$@"; do
    grep -q "^frame $size " "$report" || fail "$report: no frame read back at $size"
  done
  while read -r line; do
    [[ "$line" =~ difference\ ([0-9]+),\ ([0-9.]+)%\ beyond ]] || fail "$report: $line"
    [ "${BASH_REMATCH[1]}" -le 6 ] && awk "BEGIN{exit !(${BASH_REMATCH[2]} <= 0.1)}" || fail "$report: $line"
  done < <(tr -d '\r' <"$report" | grep '^frame ')
  tr -d '\r' <"$report" | awk '/^frame /{n++; sub(/,$/, "", $7); sub(/%$/, "", $8); if ($7 + 0 > d) d = $7 + 0; if ($8 + 0 > p) p = $8 + 0}
    END{printf "%d frames read back, largest channel difference %d, at most %s%% beyond 2\n", n, d, p + 0}'
}
# The saver's window, as the dialog finds it: one child of the host, the saver's, its size.
child_ok() {  # child_ok <report> <WxH> [prefix]
  local line
  line=$(report_line "$1" "^${3:-}child found")
  [[ "$line" =~ owner\ pid\ [0-9]+\ \(the\ saver\),\ size\ $2,\ host\ client\ $2,\ 1\ child\ windows ]] ||
    fail "$1: ${line:-no child window in the host}"
  echo "$line"
}

# 1. The saver on the host's own thread: its child window, frames read back at the host's
#    size and after a resize, and the end when the host goes.
run_host --in-process --size 240x180 --report "$work/inproc.out" --step "2:resize 320x240" --step 4:destroy
note_boxes
child_ok "$work/inproc.out" 240x180
report_line "$work/inproc.out" '^child size 320x240, host client 320x240' || fail "the child did not follow the resize"
frames_match "$work/inproc.out" 240x180 320x240
ended "$work/inproc.out" destroy
pass "in-process: child at the host's size, frames match the formula before and after a resize, ends with the host"

# 2. The other ends, in-process: the host disabled, the child closed or destroyed by the host.
for command in disable close destroy-child; do
  run_host --in-process --size 120x90 --report "$work/end.out" --step "1.5:$command"
  frames_match "$work/end.out" 120x90 >/dev/null
  ended "$work/end.out" "$command"
done
pass "in-process: disabled host, closed child and destroyed child each end the run with code 0"

# 3. As the settings dialog runs it: the saver a process of its own. Its child is found in
#    the host, follows a resize, and closing it ends the saver; the next preview then runs in
#    the same host until that is destroyed; a disabled host ends one too. No box comes up.
run_host --size 160x120 --report "$work/cross.out" --step "2:resize 200x150" --step 3:close --step 3.5:start \
  --step 6:destroy "$saver"
note_boxes
child_ok "$work/cross.out" 160x120
report_line "$work/cross.out" '^child size 200x150, host client 200x150' || fail "the child did not follow the resize"
ended "$work/cross.out" close
[ "$(tr -d '\r' <"$work/cross.out" | grep -c '^saver [0-9]')" -eq 2 ] || fail "no second preview started"
line=$(tr -d '\r' <"$work/cross.out" | grep '^child found' | sed -n 2p)
[[ "$line" =~ \(the\ saver\),\ size\ 200x150,\ host\ client\ 200x150 ]] || fail "second preview: ${line:-no child}"
echo "second preview: $line"
line=$(tr -d '\r' <"$work/cross.out" | grep '^saver exited' | sed -n 2p)
[[ "$line" =~ ^saver\ exited\ code\ 0\ ([0-9]+)\ ms\ after\ destroy$ ]] && [ "${BASH_REMATCH[1]}" -le 250 ] ||
  fail "second preview: ${line:-no end}"
echo "second preview: $line"
run_host --size 120x90 --report "$work/cross_disable.out" --step 2:disable "$saver"
note_boxes
child_ok "$work/cross_disable.out" 120x90 >/dev/null
ended "$work/cross_disable.out" disable
! grep -q '^box ' "$work/cross.out" "$work/cross_disable.out" || fail "$(grep -h '^box ' "$work"/cross*.out)"
[ ! -s "$work/boxes.txt" ] || fail "boxes came up: $(sort -u "$work/boxes.txt" | tr '\n' ' ')"
pass "cross-process: the saver's own child, closed ends it, a second preview runs, disabled ends it, no box"

# 4. A preview replacing one whose host was just destroyed waits for the guard and draws.
#    The new host opens 0, 200 and 1000 ms after the old one went.
for gap in 0 200 1000; do
  run_host --in-process --replacing "$saver" --gap "$gap" --size 160x120 --report "$work/replace.out" --step 2.5:destroy
  line=$(frames_match "$work/replace.out" 160x120) || exit 1
  ended "$work/replace.out" destroy >/dev/null
  old=$(ended "$work/replace.out" destroy "old ") || exit 1
  echo "gap $gap ms, in-process: $line; $old"
done
for gap in 0 1000; do
  run_host --replacing "$saver" --gap "$gap" --size 160x120 --report "$work/replace.out" --step 2.5:destroy "$saver"
  child_ok "$work/replace.out" 160x120 >/dev/null
  line=$(ended "$work/replace.out" destroy) || exit 1
  old=$(ended "$work/replace.out" destroy "old ") || exit 1
  echo "gap $gap ms, own process: $line; $old"
done
note_boxes
[ ! -s "$work/boxes.txt" ] || fail "boxes came up: $(sort -u "$work/boxes.txt" | tr '\n' ' ')"
pass "a preview replacing one whose host went stays up while its host lives, and draws"

# 5. Handles that name no window: no box waits for a click, the run ends with code 0 by
#    itself, and the guard is free again for the next preview.
for bad in 0 12345678; do
  : >"$work/boxes.txt"
  "$wine" "$saver" /p "$bad" >/dev/null 2>&1 &
  pids+=($!)
  bad_pid=$!
  bad_done() { note_boxes; ! kill -0 "$bad_pid" 2>/dev/null; }
  poll 30 bad_done || fail "/p $bad still running (boxes: $(sort -u "$work/boxes.txt" | tr '\n' ' '))"
  wait "$bad_pid"
  code=$?
  [ "$code" -eq 0 ] || fail "/p $bad: exit code $code"
  [ ! -s "$work/boxes.txt" ] || fail "/p $bad: a box came up for a window that is not there"
  echo "/p $bad: no box, exit 0"
done
run_host --in-process --size 120x90 --report "$work/after.out" --step 2:destroy
line=$(report_line "$work/after.out" '^saver exited')
[[ "$line" =~ after\ destroy ]] || fail "the next preview did not run (guard still held?): $line"
pass "handles of no window end with code 0 and leave the guard free (next preview: $line)"
