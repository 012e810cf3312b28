#!/usr/bin/env bash
# One full-screen saver per display, whatever starts it, and a held start key never ends it.
#   start_once_e2e.sh heldkey MANAGER SAVER OUT_DIR [HOLDS]
#     A key bound to "lumivane /s", held HOLDS seconds each (default "0 0.3 1.5 5") with X's
#     key repeat on: MANAGER i3 or openbox runs the binding (each repeat starts another copy),
#     "none" has a launcher start the saver while the key is held and no grab keeps the
#     repeats and the release from the saver. Afterwards exactly one saver draws; every other
#     copy said so in one line and ended with 0; the held key never ended the saver, and one
#     new key press does, with 0.
# Prints one line a hold: the copies started and the savers left.
set -u
scenario=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "${LV_OWN_XVFB:-}" ] && kill "$LV_OWN_XVFB" 2>/dev/null && wait "$LV_OWN_XVFB" 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL ($scenario ${manager:-}${hold:+, held $hold s}): $*"
  # Many copies say the same: each line once, with how many said it.
  echo "--- the copies' lines:"
  cat "$work"/copy.*.err 2>/dev/null | sort | uniq -c | sort -rn | head -10
  [ -s "$work/wm.log" ] && { echo "--- wm.log"; tail -5 "$work/wm.log"; }
  exit 1
}

case $scenario in
  heldkey)
    manager=$2 saver=$(readlink -f "$3")
    work=$4/start_once_heldkey_$manager
    holds=${5:-0 0.3 1.5 5}
    ;;
  *) echo "FAIL: unknown scenario '$scenario'"; exit 1 ;;
esac
mkdir -p "$work"
rm -rf "${work:?}"/*
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime LIBGL_ALWAYS_SOFTWARE=1
for tool in xdotool xset import convert; do command -v "$tool" >/dev/null || fail "no $tool"; done

# The command the binding runs: each copy's output, end and code in files of its own.
launcher=$work/start-saver
cat >"$launcher" <<EOF
#!/bin/bash
echo \$\$ >>"$work/starts"
"$saver" /s >"$work/copy.\$\$.out" 2>"$work/copy.\$\$.err"
echo "code \$?" >"$work/copy.\$\$.status"
EOF
chmod +x "$launcher"

# The copies the binding started that still run (other savers may run on the machine).
running_copies() {
  local p
  for p in $(cat "$work/starts"); do
    [ -s "$work/copy.$p.status" ] || ! kill -0 "$p" 2>/dev/null || echo "$p"
  done
}
drawn() { import -window root "$work/shot.png" 2>/dev/null && [ "$(lv_bright "$work/shot.png" 640 480 0 0)" -gt 500 ]; }
all_ended() {  # every copy but the one left running has its status
  local p n=0
  for p in $(cat "$work/starts"); do [ -s "$work/copy.$p.status" ] && n=$((n + 1)); done
  [ "$n" = $(($(wc -l <"$work/starts") - 1)) ]
}

lv_own_xvfb 350 369 640x480x24 || fail "no Xvfb"
xsetroot -solid black
xset r on
xset r rate 660 25  # the X server's own default, whatever the host set
case $manager in
  none) ;;
  i3)
    command -v i3 >/dev/null || fail "no i3"
    printf '# i3 config file (v4)\nfont pango:monospace 8\nbindsym F9 exec %s\n' "$launcher" >"$work/i3.config"
    i3 -c "$work/i3.config" >"$work/wm.log" 2>&1 &
    pids+=($!)
    ;;
  openbox)
    command -v openbox >/dev/null || fail "no openbox"
    cat >"$work/rc.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="F9"><action name="Execute"><command>$launcher</command></action></keybind>
  </keyboard>
</openbox_config>
EOF
    openbox --config-file "$work/rc.xml" >"$work/wm.log" 2>&1 &
    pids+=($!)
    ;;
  *) fail "unknown manager '$manager'" ;;
esac
if [ "$manager" != none ]; then
  poll 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    fail "$manager did not start"
  sleep 0.5  # its key bindings are grabbed once it manages the screen
fi

for hold in $holds; do
  rm -f "$work"/copy.* "$work/starts"
  : >"$work/starts"
  if [ "$manager" = none ]; then
    # A launcher that takes no grab: the saver itself gets the repeats and the release.
    xdotool keydown F9
    "$launcher" &
    sleep "$hold"
    xdotool keyup F9
  elif [ "$hold" = 0 ]; then
    xdotool key F9
  else
    xdotool keydown F9
    sleep "$hold"
    xdotool keyup F9
  fi
  poll 10 test -s "$work/starts" || fail "the binding started nothing"
  poll 10 drawn || fail "no saver draws"
  poll 10 all_ended || fail "$(wc -l <"$work/starts") copies started, more than one still runs: $(running_copies | wc -l)"
  sleep 1.5  # the grab it waited for, and the key state it looks at once a second
  copies=$(wc -l <"$work/starts")
  left=$(running_copies | wc -l)
  [ "$left" = 1 ] || fail "$copies copies started, $left savers left"
  kept=""
  for p in $(cat "$work/starts"); do
    if [ -s "$work/copy.$p.status" ]; then
      [ "$(cat "$work/copy.$p.status")" = "code 0" ] || fail "a copy ended with $(cat "$work/copy.$p.status")"
      [ "$(cat "$work/copy.$p.err")" = "lumivane: another full-screen Lumivane saver already runs on this display: this one ends" ] ||
        fail "a second copy said: $(head -3 "$work/copy.$p.err")"
    else
      kept=$p
    fi
  done
  grep -q 'screen locker\|taking the keyboard' "$work/copy.$kept.err" && fail "the saver saw a locker: $(cat "$work/copy.$kept.err")"
  drawn || fail "the saver left stopped drawing"
  echo "held $hold s under $manager: $copies copies started, $left saver left, drawing"
  if [ "$hold" = "${holds%% *}" ]; then
    # The same X server spelt otherwise is the same display.
    for spelling in "$DISPLAY.0" "unix$DISPLAY"; do
      DISPLAY=$spelling lv_launch_recorded "$work" spelt "$saver" /s || fail "cannot start a copy"
      poll 5 test -s "$work/spelt.status" || fail "a copy with DISPLAY=$spelling runs beside the saver"
      [ "$(cat "$work/spelt.status")" = "code 0" ] && grep -q 'already runs on this display' "$work/spelt.err" ||
        fail "DISPLAY=$spelling: $(cat "$work/spelt.status"): $(head -3 "$work/spelt.err")"
    done
    [ "$(running_copies | wc -l)" = 1 ] && drawn || fail "the copies spelt otherwise disturbed the saver"
  fi
  xdotool key q
  poll 5 test -s "$work/copy.$kept.status" || fail "a new key press did not end the saver"
  [ "$(cat "$work/copy.$kept.status")" = "code 0" ] || fail "the saver ended with $(cat "$work/copy.$kept.status")"
done
pass "$scenario $manager: one saver a display, held keys never end it, a new key does"
