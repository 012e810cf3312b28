#!/usr/bin/env bash
# The saver on real Wayland compositors: headless sway and phoc, nested KWin (layer-shell),
# and weston (none).
#   wayland_e2e.sh SCENARIO SAVER MATCH POINTER STALL_SHIM LOGIND
# SAVER is lumivane, MATCH lumivane-match-shot, POINTER lumivane-wl-pointer, STALL_SHIM our
# LD_PRELOAD library whose buffer swap stops returning, LOGIND lumivane-logind-standin.
# Scenarios:
#   outputs    each output shows the effect at its own size, one of them at scale 2 (its
#              physical pixels); an output added while it runs is covered within 1 s;
#              --scale 0.5 draws at half size, stretched pixel by pixel.
#   input      a key, then a click, each end it with 0 within 250 ms (a fresh compositor for
#              each); pointer motion leaves it running with the cursor hidden.
#   ends       the compositor killed: status 0 within 1 s; SIGTERM: death by SIGTERM; a second
#              no-switch copy on the same session ends at once after one line saying so,
#              whichever spelling of the socket it has; --background outlives a key and a
#              click; a wallpaper and a saver run side by side, in either order (a second
#              wallpaper does not, and says so), and a key ends the saver alone.
#   remove     outputs out of sight cost no processor time; an output removed while it runs
#              (a nested sway loses one of its windows): its surface goes, the saver goes on
#              drawing the other one.
#   swayidle   `swayidle -w timeout 2 lumivane` starts it on an idle session.
#   kwin       KWin nested in an Xvfb, two outputs: both show the effect; a key sent through
#              the nesting window ends it with 0.
#   phoc       headless phoc, two outputs, started with no seat: both outputs covered; a
#              pointer brings the seat, then a keyboard comes, and its key ends it with 0.
#   stall      on sway, a saver whose buffer swap never returns ends with 0 within 8 s (screen
#              lockers: wayland_lockers_e2e.sh).
#   logind     on sway with two outputs, logind's stand-in on a system bus of this run's own:
#              the session's Lock, then (a new saver) the system's PrepareForSleep, each end
#              a saver that shows on both outputs with 0 within 1 s, after one line saying why.
#   unanswered a socket that takes connections and never answers, one whose queue is full, and
#              a sway stopped by SIGSTOP: --wayland ends with 0 after one line within 3 s (and
#              a little); with no switch the same line says it draws on X, and it does. A
#              socket that hangs up at once: one line at once.
#   fallback   with an X display beside: weston (no layer-shell) or a WAYLAND_DISPLAY that names
#              nothing draw on X and say why in one line, as does a name too long for a
#              socket path (refused in one line with --wayland); --wayland without a compositor
#              refuses in one line; --x11 on sway draws on X.
set -u
scenario=$1 saver=$2 match=$3 pointer=$4 shim=${5:-} logind=${6:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/sway_lib.sh"

lv_wayland_case
lv_case_cleanup() { [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null && wait "$xserver" 2>/dev/null; }
fail() {
  echo "FAIL ($scenario): $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; grep -v 'Plane001' "$f" | head -10; }; done
  [ -n "${LV_WAYLAND_DIR:-}" ] && for f in "$LV_WAYLAND_DIR"/*.log; do
    [ -s "$f" ] && { echo "--- $f"; grep -v -e DRM -e Xwayland -e drm "$f" | tail -5; }
  done
  exit 1
}

# launch NAME ARGS...: the saver in the background; NAME.status gets "code N" or "signal N"
# and NAME.ended the time (ns) it ended; $started is its pid.
launch() {
  launched_at=$(date +%s%N)
  lv_launch_recorded "$work" "$1" "$saver" "${@:2}" || fail "'${*:2}' did not start"
  pids+=("$LV_RECORDER" "$started")
}
# The picture's clock starts with the process: no later than the time since the last launch.
clock_bound() { echo $((($(date +%s%N) - launched_at) / 1000000000 + 2)); }

# shows_effect OUTPUT [MATCH ARGS...]: one of three screenshots of the output matches the
# formula at the output's own size. Prints the matching line.
shows_effect() {
  local output=$1 i line
  shift
  for i in 1 2 3; do
    grim -o "$output" "$work/$output.png" 2>/dev/null || { sleep 0.3; continue; }
    if line=$("$match" "$work/$output.png" --max-time "$(clock_bound)" "$@"); then
      echo "$output: $line"
      return 0
    fi
    sleep 0.3
  done
  echo "$output: $line"
  return 1
}

# ended_within NAME MS FROM_NS: NAME ended with code 0 no later than MS after FROM_NS.
ended_within() {
  poll 5 test -s "$work/$1.status" || fail "$1 still running"
  local how took
  how=$(cat "$work/$1.status")
  took=$((($(cat "$work/$1.ended") - $3) / 1000000))
  [ "$how" = "code 0" ] || fail "$1 ended by $how"
  [ "$took" -le "$2" ] || fail "$1 ended $took ms after the input (at most $2 ms)"
  echo "$1: code 0, $took ms after the input"
}

running() { kill -0 "$started" 2>/dev/null && [ ! -s "$work/$started_name.status" ]; }

# drawn OUTPUT: the output shows anything but the empty desktop's flat grey (quick: a failed
# match takes the match tool several seconds).
drawn() {
  grim -o "$1" "$work/drawn.png" 2>/dev/null &&
    [ "$(convert "$work/drawn.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}

# With an X display beside (lv_own_xvfb): the run draws on X, said so in one line (the only
# one on standard error), and ends on a key there.
x_shows_effect() {
  import -window root "$work/x.png" 2>/dev/null &&
    [ "$(convert "$work/x.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ] &&
    x_line=$("$match" "$work/x.png" --max-time "$(clock_bound)")
}
on_x() {  # on_x NAME EXPECTED_LINE
  poll 30 x_shows_effect || fail "$1: nothing drawn on X"
  echo "$1 on X: $x_line"
  if [ -n "$2" ]; then
    grep -F -- "$2" "$work/$1.err" >/dev/null || fail "$1: no line saying '$2'"
    [ "$(grep -vc 'Plane001' "$work/$1.err")" -eq 1 ] || fail "$1: more than one line on standard error"
    echo "$1 said: $(grep -F -- "$2" "$work/$1.err")"
  fi
  xdotool key q
  poll 5 test -s "$work/$1.status" || fail "$1: a key on X did not end it"
}

# refused_within NAME MS: NAME ended with 0 no later than MS after its launch, after one line.
refused_within() {
  poll 10 test -s "$work/$1.status" || fail "$1 still running"
  local took=$((($(cat "$work/$1.ended") - launched_at) / 1000000))
  [ "$(cat "$work/$1.status")" = "code 0" ] || fail "$1 ended by $(cat "$work/$1.status")"
  [ "$(grep -vc 'Plane001' "$work/$1.err")" -eq 1 ] || fail "$1: not one line: $(cat "$work/$1.err")"
  [ "$took" -le "$2" ] || fail "$1 ended $took ms after its launch (at most $2 ms)"
  echo "$1: $(cat "$work/$1.err") (code 0, after $took ms)"
}

case "$scenario" in
  outputs)
    lv_sway_start 2 "output HEADLESS-1 mode 640x480 position 0 0" \
      "output HEADLESS-2 mode 320x240 position 640 0 scale 2" || fail "no sway"
    launch run /s
    poll 20 drawn HEADLESS-1 || fail "HEADLESS-1 shows no effect"
    shows_effect HEADLESS-1 || fail "HEADLESS-1 does not match the formula"
    shows_effect HEADLESS-2 || fail "HEADLESS-2 (scale 2) does not match the formula at 320x240"
    before=$(swaymsg -t get_outputs | grep -o '"HEADLESS-[0-9]*"' | sort)
    swaymsg -q create_output || fail "swaymsg create_output"
    t0=$(date +%s%N)
    poll 5 test "$(swaymsg -t get_outputs | grep -c '"name"')" -eq 3 || fail "no third output"
    added=$(swaymsg -t get_outputs | grep -o '"HEADLESS-[0-9]*"' | sort | grep -vxF "$before" | tr -d '"')
    swaymsg -q output "$added" mode 320x240 position 960 0
    # Covered within 1 s of its creation: the picture is there by then.
    while [ $(($(date +%s%N) - t0)) -lt 1000000000 ]; do sleep 0.05; done
    grim -o "$added" "$work/added.png" || fail "no screenshot of $added"
    line=$("$match" "$work/added.png" --max-time "$(clock_bound)") || shows_effect "$added" || fail "$added not covered 1 s after it came: $line"
    echo "$added (added while running), 1 s after it came: ${line:-covered on a later shot}"
    running || fail "the saver ended while an output came"
    kill -TERM "$started"
    lv_compositors_stop
    # The scale control on Wayland: half size, stretched pixel by pixel.
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    launch scaled /s --scale 0.5
    poll 20 drawn HEADLESS-1 || fail "--scale 0.5: no picture drawn at 320x240"
    shows_effect HEADLESS-1 --drawn-at 320 240 || fail "--scale 0.5 does not match"
    ;;
  input)
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    # The protocol log stamps each event as it reaches the saver (microseconds of the real-time
    # clock, in 32 bits): the key's arrival is where its reaction starts.
    WAYLAND_DEBUG=client launch key /s
    poll 20 drawn HEADLESS-1 || fail "no effect"
    wtype -s 400 q || fail "wtype"
    poll 5 test -s "$work/key.status" || fail "a key did not end it"
    stamp=$(grep -E 'wl_keyboard@[0-9]+\.key\([0-9]+, [0-9]+, [0-9]+, 1\)' "$work/key.err" | head -n1 |
      sed -n 's/^\[ *\([0-9]*\)\.\([0-9]*\)\].*/\1\2/p')
    [ -n "$stamp" ] || fail "no key press reached the saver"
    now_us=$(($(date +%s%N) / 1000))
    # The arrival in full: the latest time before now whose low 32 bits are the stamp's.
    arrived_us=$((now_us - ((now_us - stamp) % 4294967296 + 4294967296) % 4294967296))
    ended_within key 250 $((arrived_us * 1000))
    lv_compositors_stop
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    # The protocol log shows the cursor request the compositor gets.
    WAYLAND_DEBUG=client launch click /s
    poll 20 drawn HEADLESS-1 || fail "no effect"
    "$pointer" move 300 200 || fail "pointer move"
    sleep 0.5
    running || fail "pointer motion ended it"
    grep -Eq 'wl_pointer@[0-9]+\.set_cursor\([0-9]+, nil, 0, 0\)' "$work/click.err" ||
      fail "no request hides the cursor over the surface"
    echo "motion: still running, cursor hidden (wl_pointer.set_cursor with no surface)"
    pressed=$("$pointer" click 300 200 | sed -n 's/^pressed at //p')
    [ -n "$pressed" ] || fail "pointer click"
    ended_within click 250 "$pressed"
    ;;
  ends)
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    launch first
    poll 20 drawn HEADLESS-1 || fail "no effect"
    first=$started
    launch second
    poll 5 test -s "$work/second.status" || fail "a second no-switch copy on the same session runs"
    [ "$(cat "$work/second.status")" = "code 0" ] || fail "second copy: $(cat "$work/second.status")"
    echo "a second no-switch copy on the session ended at once: $(cat "$work/second.status")"
    # The same socket spelt otherwise is the same compositor.
    WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY launch absolute
    XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR/ launch slash
    for copy in second absolute slash; do
      poll 5 test -s "$work/$copy.status" || fail "a second copy ($copy spelling of the socket) runs"
      [ "$(cat "$work/$copy.status")" = "code 0" ] && [ "$(grep -vc Plane001 "$work/$copy.err")" = 1 ] &&
        grep -qxF "lumivane: another Lumivane saver already runs on this Wayland compositor: this one ends" \
          "$work/$copy.err" || fail "$copy spelling: $(cat "$work/$copy.status") $(head -3 "$work/$copy.err")"
    done
    echo "the socket as an absolute path, and XDG_RUNTIME_DIR with a trailing slash: ended at once"
    t0=$(date +%s%N)
    kill -KILL "$LV_SWAY_PID"
    wait "$LV_SWAY_PID" 2>/dev/null
    started=$first started_name=first
    poll 5 test -s "$work/first.status" || fail "the saver outlived its compositor"
    ended_within first 1000 "$t0"
    lv_compositors_stop
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    launch term /s
    poll 20 drawn HEADLESS-1 || fail "no effect"
    kill -TERM "$started"
    poll 5 test -s "$work/term.status" || fail "SIGTERM did not end it"
    [ "$(cat "$work/term.status")" = "signal 15" ] || fail "after SIGTERM: $(cat "$work/term.status")"
    echo "SIGTERM: ended by that signal"
    lv_compositors_stop
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    launch wallpaper --background
    poll 20 drawn HEADLESS-1 || fail "--background: no effect"
    wtype -s 400 q || fail "wtype"
    "$pointer" click 300 200 >/dev/null || fail "pointer click"
    sleep 0.5
    running || fail "--background ended on input"
    shows_effect HEADLESS-1 || fail "--background stopped drawing"
    kill -TERM "$started"
    poll 5 test -s "$work/wallpaper.status" || fail "--background outlived SIGTERM"
    echo "--background: outlived a key and a click; SIGTERM ended it ($(cat "$work/wallpaper.status"))"
    # A wallpaper and a saver side by side, started in either order: a key ends the saver
    # alone. The protocol log shows when the saver has drawn.
    saver_drew() { grep -Eq 'wl_surface@[0-9]+\.attach' "$work/$1.err"; }
    for order in wallpaper-first saver-first; do
      lv_compositors_stop
      lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
      if [ "$order" = wallpaper-first ]; then
        launch "paper-$order" --background
        paper=$started
        poll 20 drawn HEADLESS-1 || fail "$order: --background: no effect"
      fi
      WAYLAND_DEBUG=client launch "saver-$order"
      poll 20 saver_drew "saver-$order" || fail "$order: the saver did not draw beside the wallpaper"
      if [ "$order" = saver-first ]; then
        launch "paper-$order" --background
        paper=$started
      fi
      launch "paper2-$order" --background
      poll 5 test -s "$work/paper2-$order.status" || fail "$order: a second wallpaper runs"
      grep -qxF "lumivane: another Lumivane wallpaper already runs on this Wayland compositor: this one ends" \
        "$work/paper2-$order.err" || fail "$order: the second wallpaper did not say why: $(head -3 "$work/paper2-$order.err")"
      sleep 1
      [ ! -s "$work/paper-$order.status" ] || fail "$order: the wallpaper ended: $(cat "$work/paper-$order.status")"
      [ ! -s "$work/saver-$order.status" ] || fail "$order: the saver ended: $(cat "$work/saver-$order.status")"
      wtype -s 400 q || fail "wtype"
      poll 5 test -s "$work/saver-$order.status" || fail "$order: a key did not end the saver"
      [ "$(cat "$work/saver-$order.status")" = "code 0" ] || fail "$order: saver: $(cat "$work/saver-$order.status")"
      sleep 0.5
      [ ! -s "$work/paper-$order.status" ] || fail "$order: the key ended the wallpaper too"
      kill -TERM "$paper"
      poll 5 test -s "$work/paper-$order.status" || fail "$order: the wallpaper outlived SIGTERM"
      echo "$order: both ran (a second wallpaper did not); the key ended the saver (code 0)" \
        "and left the wallpaper; SIGTERM ended it ($(cat "$work/paper-$order.status"))"
    done
    ;;
  remove)
    lv_sway_start 1 "output HEADLESS-1 mode 640x360" || fail "no sway"
    lv_sway_nested 2 "output WL-1 mode 320x240" "output WL-2 mode 320x240" || fail "no nested sway"
    WAYLAND_DISPLAY=$LV_NESTED_DISPLAY launch run /s
    export WAYLAND_DISPLAY=$LV_NESTED_DISPLAY
    poll 20 drawn WL-1 || fail "WL-1 shows no effect"
    shows_effect WL-2 || fail "WL-2 shows no effect"
    # Both outputs out of sight (their windows on another workspace of the outer sway): no
    # frame callbacks come, so nothing is drawn and no processor time is spent.
    cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$started/stat"; }
    swaymsg -q '[app_id="wlroots"] move to workspace 9' || fail "cannot hide the nested outputs"
    sleep 0.5
    a=$(cpu_ticks)
    sleep 2
    b=$(cpu_ticks)
    [ $((b - a)) -le 2 ] || fail "hidden outputs still cost $((b - a)) ticks of processor time in 2 s"
    swaymsg -q workspace 9
    sleep 0.5
    c=$(cpu_ticks)
    sleep 2
    d=$(cpu_ticks)
    echo "processor time in 2 s: $((b - a)) ticks with both outputs hidden, $((d - c)) shown again"
    [ $((d - c)) -gt 2 ] || fail "outputs shown again are not drawn"
    # Closing the outer window of WL-2 removes that output from the nested session.
    swaymsg -q '[title="- WL-2$"] kill' || fail "cannot close the window of WL-2"
    poll 5 test "$(SWAYSOCK=$LV_NESTED_SWAYSOCK swaymsg -t get_outputs | grep -c '"name"')" -eq 1 ||
      fail "WL-2 was not removed"
    echo "WL-2 removed"
    sleep 0.5
    running || fail "the saver ended when an output went"
    shows_effect WL-1 || fail "WL-1 no longer drawn after WL-2 went"
    kill -TERM "$started"
    ;;
  phoc)
    # A keyboard that comes after the saver (plugged in, or a Bluetooth one reconnecting) on
    # a compositor that had no seat at all when the saver started.
    lv_phoc_start || fail "no phoc"
    launch run
    poll 20 drawn HEADLESS-1 || fail "phoc: HEADLESS-1 shows no effect"
    shows_effect HEADLESS-1 || fail "phoc: HEADLESS-1 does not match the formula"
    shows_effect HEADLESS-2 || fail "phoc: HEADLESS-2 does not match the formula"
    wtype q 2>/dev/null && fail "phoc offered a seat before any input device"
    "$pointer" move 300 200 || fail "pointer move (the device that brings the seat)"
    sleep 0.5
    running || fail "the seat's arrival ended it"
    # wtype waits 400 ms between making the keyboard and typing.
    t0=$(date +%s%N)
    wtype -s 400 q || fail "wtype"
    poll 5 test -s "$work/run.status" || fail "a key from a keyboard that came later did not end it"
    ended_within run 1500 "$t0"
    ;;
  stall)
    # A stuck saver never keeps the keyboard focus.
    [ -f "$shim" ] || fail "no stall shim at '$shim'"
    lv_sway_start 1 "output HEADLESS-1 mode 640x480 position 0 0" || fail "no sway"
    lv_launch_recorded "$work" stuck env LD_PRELOAD="$shim" LV_STALL_AFTER=30 "$saver" --wayland || fail "no start"
    pids+=("$LV_RECORDER" "$started")
    poll 20 drawn HEADLESS-1 || fail "the stuck saver shows no effect"
    t0=$(date +%s%N)
    poll 10 test -s "$work/stuck.status" || fail "the stuck saver still runs after 10 s"
    [ "$(cat "$work/stuck.status")" = "code 0" ] || fail "the stuck saver ended with $(cat "$work/stuck.status")"
    grep -q "no frame for 5 s" "$work/stuck.err" || fail "no line saying why"
    took=$((($(cat "$work/stuck.ended") - t0) / 1000000))
    [ "$took" -le 8000 ] || fail "the stuck saver ended $took ms after its first frame was seen"
    echo "sway, a saver stuck in its buffer swap: code 0, $took ms after its picture was first seen"
    ;;
  logind)
    [ -x "$logind" ] || fail "no logind stand-in at '$logind'"
    bus_out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no private bus"
    pids+=("$(echo "$bus_out" | sed -n 2p)")
    export DBUS_SYSTEM_BUS_ADDRESS=$(echo "$bus_out" | sed -n 1p)
    lv_sway_start 2 "output HEADLESS-1 mode 480x360 position 0 0" "output HEADLESS-2 mode 480x360 position 480 0" ||
      fail "no sway"
    for signal in lock sleep; do
      coproc standin { "$logind"; }
      pids+=("$standin_PID")
      read -r -t 5 ready <&"${standin[0]}" && [ "$ready" = ready ] || fail "the logind stand-in did not start"
      lv_launch_recorded "$work" "$signal" "$saver" --wayland || fail "no start"
      pids+=("$LV_RECORDER" "$started")
      poll 20 drawn HEADLESS-1 && poll 5 drawn HEADLESS-2 || fail "the saver shows on no output"
      t0=$(date +%s%N)
      echo "$signal" >&"${standin[1]}"
      poll 5 test -s "$work/$signal.status" || fail "'$signal' did not end the saver"
      [ "$(cat "$work/$signal.status")" = "code 0" ] || fail "'$signal' ended it with $(cat "$work/$signal.status")"
      took=$((($(cat "$work/$signal.ended") - t0) / 1000000))
      [ "$took" -le 1000 ] || fail "'$signal' ended the saver after $took ms"
      case $signal in
        lock) why="the session is locking: the saver steps aside" ;;
        sleep) why="the system is going to sleep: the saver steps aside" ;;
      esac
      [ "$(grep -c . "$work/$signal.err")" = 1 ] && grep -qx "lumivane: $why" "$work/$signal.err" ||
        fail "not the one line saying why: $(cat "$work/$signal.err")"
      echo "sway, two outputs, logind $signal: code 0 after $took ms"
      kill "$standin_PID" 2>/dev/null
      wait "$standin_PID" 2>/dev/null
    done
    ;;
  kwin)
    lv_own_xvfb 200 240 1280x480x24 || fail "no Xvfb"
    xserver=$LV_OWN_XVFB
    lv_kwin_start 2 || fail "no kwin"
    launch run
    # Each output's pixels: its window of the X display KWin is nested in.
    output_shows_effect() {  # output_shows_effect INDEX
      import -window "${LV_KWIN_WINDOWS[$1]}" "$work/kwin-$1.png" 2>/dev/null &&
        [ "$(convert "$work/kwin-$1.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ] &&
        kwin_line=$("$match" "$work/kwin-$1.png" --max-time "$(clock_bound)")
    }
    for i in "${!LV_KWIN_WINDOWS[@]}"; do
      poll 30 output_shows_effect "$i" || fail "KWin output $((i + 1)) shows no effect"
      echo "KWin output $((i + 1)): $kwin_line"
    done
    # KWin offers no virtual keyboard: the key goes to the window that nests its output.
    xdotool windowfocus "${LV_KWIN_WINDOWS[0]}" || fail "cannot focus KWin's window"
    sleep 0.3
    t0=$(date +%s%N)
    xdotool key q
    ended_within run 1000 "$t0"
    ;;
  swayidle)
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    swayidle -w timeout 2 "exec $saver >$work/idle.out 2>$work/idle.err" >"$work/swayidle.log" 2>&1 &
    pids+=("$!")
    t0=$(date +%s%N)
    launched_at=$t0
    idle_saver() { pgrep -f -x "$saver" >/dev/null; }
    poll 15 idle_saver || fail "swayidle did not start it"
    echo "swayidle started it $((($(date +%s%N) - t0) / 1000000)) ms after the session went idle (timeout 2 s)"
    poll 20 drawn HEADLESS-1 || fail "no effect"
    shows_effect HEADLESS-1 || fail "no effect"
    wtype -s 400 q || fail "wtype"
    poll 5 sh -c "! pgrep -f -x '$saver' >/dev/null" || fail "a key did not end the saver swayidle started"
    echo "a key ended it"
    ;;
  unanswered)
    lv_own_xvfb 200 240 320x240x24 || fail "no Xvfb"
    xserver=$LV_OWN_XVFB
    # A socket that takes connections and never says a word, and one whose queue of
    # connections is full (where a blocking connect would wait).
    mkdir -m 700 "$work/run"
    perl -MIO::Socket::UNIX -e '
      my $s = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 5) or die "listen: $!";
      my @held; while (my $c = $s->accept) { push @held, $c }' "$work/run/silent" &
    pids+=("$!")
    perl -MIO::Socket::UNIX -e '
      my $s = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 0) or die "listen: $!";
      my $c = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Peer => $ARGV[0]) or die "fill: $!";
      sleep 120' "$work/run/full" &
    pids+=("$!")
    # And one that hangs up at once.
    perl -MIO::Socket::UNIX -e '
      my $s = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 5) or die "listen: $!";
      while (my $c = $s->accept) { close $c }' "$work/run/hangup" &
    pids+=("$!")
    export XDG_RUNTIME_DIR=$work/run
    for case in "silent:the Wayland compositor at 'silent' did not answer within 3 s:4500" \
      "full:the Wayland compositor at 'full' did not answer within 3 s:4500" \
      "hangup:the Wayland compositor closed the connection:1500"; do
      IFS=: read -r name line bound <<<"$case"
      poll 5 test -S "$work/run/$name" || fail "no socket $name"
      WAYLAND_DISPLAY=$name launch "forced-$name" /s --wayland
      refused_within "forced-$name" "$bound"
      grep -qxF "lumivane: option '--wayland': $line" "$work/forced-$name.err" ||
        fail "--wayland at $name: not the line expected"
    done
    export WAYLAND_DISPLAY=silent
    launch either /s
    on_x either "the Wayland compositor at 'silent' did not answer within 3 s: drawing through X11"
    # A compositor stopped by a signal: its socket still takes connections.
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    kill -STOP "$LV_SWAY_PID"
    launch stopped /s --wayland
    refused_within stopped 4500
    kill -CONT "$LV_SWAY_PID"
    ;;
  fallback)
    lv_own_xvfb 200 240 320x240x24 || fail "no Xvfb"
    xserver=$LV_OWN_XVFB
    lv_weston_start || fail "no weston"
    launch weston /s
    on_x weston "offers no layer-shell (zwlr_layer_shell_v1): drawing through X11"
    lv_compositors_stop
    WAYLAND_DISPLAY=nothing-here launch nothing /s
    on_x nothing "no Wayland compositor answers at 'nothing-here': drawing through X11"
    # A name no socket path can hold: refused before libwayland prints it whole.
    long=$(head -c 5000 /dev/zero | tr '\0' w)
    WAYLAND_DISPLAY=$long launch long /s --wayland
    refused_within long 2000
    grep -q "option '--wayland': the socket path of WAYLAND_DISPLAY 'w\{40\}\.\.\.' is longer than 107 bytes$" \
      "$work/long.err" || fail "a long name: not the line expected"
    WAYLAND_DISPLAY=$long launch long_x /s
    on_x long_x "is longer than 107 bytes: drawing through X11"
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    launch forced /s --x11
    on_x forced ""
    drawn HEADLESS-1 && fail "--x11 drew on the Wayland session"
    lv_compositors_stop
    (
      unset WAYLAND_DISPLAY
      launch refused /s --wayland
      poll 5 test -s "$work/refused.status" || fail "--wayland without a compositor did not end"
      [ "$(cat "$work/refused.status")" = "code 0" ] || fail "--wayland: $(cat "$work/refused.status")"
      [ "$(grep -vc 'Plane001' "$work/refused.err")" -eq 1 ] || fail "--wayland refused in more than one line"
      echo "--wayland without a compositor: $(cat "$work/refused.err") ($(cat "$work/refused.status"))"
    ) || exit 1
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "ok: $scenario"
