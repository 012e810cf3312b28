#!/usr/bin/env bash
# The full-screen saver under Xfce's window manager with its own compositor on (Xfce's
# default), which draws every window, the saver's override-redirect ones included.
#   xfwm4_compositing_e2e.sh LAYOUT SAVER MATCH DESK OUT_DIR
# LAYOUT
#   xorg   a private Xorg (dummy driver) with two RandR outputs: the compositor runs (picom
#          finds it), every monitor shows the effect as the formula gives it, a key ends the
#          saver with 0.
#   split  two RandR monitors splitting one Xvfb screen (xrandr --setmonitor, the second with
#          no output): xfwm4 takes its screen from the monitors that have an output and its
#          compositor paints nothing beyond the first; shown with a plain window of another
#          client on each monitor (drawn on the first, black on the second, drawn on both once
#          the compositor is off). By hand: it tells why no client can be right there.
# DESK is lumivane-x-desk. Needs root (Xorg).
set -u
layout=$1 saver=$2 match=$3 desk=$4
out=$5/xfwm4_$layout
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/xorg_lib.sh"
mkdir -p "$out"
rm -f "$out"/*
mkdir -m 700 -p "$out/runtime"
export XDG_RUNTIME_DIR=$out/runtime LIBGL_ALWAYS_SOFTWARE=1 GSETTINGS_BACKEND=memory

pids=()
server="" session=""
cleanup() {
  [ -n "$session" ] && kill -- "-$session" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL (xfwm4, $layout): $*"
  for f in "$out"/*.err "$out"/*.log; do [ -s "$f" ] && { echo "--- $f"; grep -v Plane001 "$f" | tail -5; }; done
  exit 1
}
for tool in xfwm4 picom xdotool import convert; do command -v "$tool" >/dev/null || fail "no $tool"; done

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# start_xfwm4 on|off: xfwm4 (replacing the running one) with its compositor so.
start_xfwm4() {
  [ -n "$session" ] && kill -- "-$session" 2>/dev/null
  setsid dbus-run-session -- xfwm4 --replace --compositor="$1" >>"$out/wm.log" 2>&1 &
  session=$!
  pids+=("$session")
  sleep 1
  poll 20 wm_running || fail "xfwm4 did not start"
  sleep 1
}
# compositing: a compositor owns the screen's selection (picom, asked to start, says so).
compositing() { timeout 5 picom --backend xrender 2>&1 | grep -q 'composite manager is already running'; }
# monitor_shows SHOT W H X Y: the effect, as the formula gives it, in that part of the shot.
monitor_shows() {
  convert "$1" -crop "$2x$3+$4+$5" +repage "$1.part.png" &&
    line=$("$match" "$1.part.png" --region $(($2 / 4)) $(($3 / 4)) $(($2 / 2)) $(($3 / 2)))
}

case $layout in
  xorg)
    lv_xorg_dummy_start "$out/xorg.log" || { server=$LV_XORG_PID; fail "$LV_WHY"; }
    server=$LV_XORG_PID
    lv_output_on DUMMY0 640 480 0 0 && xrandr --output DUMMY0 --primary || fail "cannot set up the first output"
    lv_output_on DUMMY1 480 270 640 0 || fail "cannot set up the second output"
    start_xfwm4 on
    compositing || fail "xfwm4's compositor does not run"
    lv_launch_recorded "$out" saver "$saver" /s || fail "the saver did not start"
    pids+=("$started")
    shows_all() {
      import -window root "$out/shot.png" 2>/dev/null &&
        monitor_shows "$out/shot.png" 640 480 0 0 && first=$line &&
        monitor_shows "$out/shot.png" 480 270 640 0 && second=$line
    }
    poll 40 shows_all || fail "not every monitor shows the effect: ${line:-}"
    echo "xfwm4 compositing, first monitor: ${first#*: }"
    echo "xfwm4 compositing, second monitor: ${second#*: }"
    xdotool key q
    poll 5 test -s "$out/saver.status" || fail "a key did not end the saver"
    [ "$(cat "$out/saver.status")" = "code 0" ] || fail "the saver ended with $(cat "$out/saver.status")"
    pass "xfwm4's compositor on Xorg with two outputs: the effect on every monitor"
    ;;
  split)
    lv_own_xvfb 390 409 1280x480x24 || fail "no Xvfb"
    server=$LV_OWN_XVFB
    { xrandr --setmonitor M1 640/160x480/120+0+0 screen && xrandr --setmonitor M2 640/160x480/120+640+0 none; } \
      >/dev/null ||
      fail "cannot split the screen"
    start_xfwm4 on
    compositing || fail "xfwm4's compositor does not run"
    echo "xfwm4's desktop: $(xprop -root _NET_DESKTOP_GEOMETRY | sed 's/.*= //') of a 1280x480 screen"
    "$desk" dock 100 100 200 100 '#FF00FF' >"$out/dock1.log" 2>&1 &
    pids+=($!)
    "$desk" dock 740 100 200 100 '#FF00FF' >"$out/dock2.log" 2>&1 &
    pids+=($!)
    magenta() {  # magenta X: the dock's pixels shown in the monitor at X
      import -window root "$out/docks.png" 2>/dev/null &&
        convert "$out/docks.png" -crop "640x480+$1+0" +repage "$out/docks.part.png" &&
        lv_colour_pixels "$out/docks.part.png" '#FF00FF'
    }
    poll 10 sh -c "[ \"\$(grep -c ready $out/dock1.log $out/dock2.log | grep -c ':1')\" = 2 ]" || fail "no docks"
    sleep 1
    on1=$(magenta 0) on2=$(magenta 640)
    start_xfwm4 off
    compositing && fail "the compositor still runs"
    off1=$(magenta 0) off2=$(magenta 640)
    echo "another client's window of 20000 pixels: compositor on: $on1 and $on2; off: $off1 and $off2"
    [ "$on1" = 20000 ] && [ "$on2" = 0 ] && [ "$off1" = 20000 ] && [ "$off2" = 20000 ] ||
      fail "xfwm4's compositor does not behave as this case says"
    pass "xfwm4's compositor paints no window on a monitor without an output"
    ;;
  *) fail "unknown layout '$layout'" ;;
esac
