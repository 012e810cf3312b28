#!/usr/bin/env bash
# The full-screen saver on real desktops, whose window manager places, stacks and frames the
# windows it manages: every monitor covered at its own rectangle with the effect drawn at its
# size, no panel left above it, a key and a click on another monitor each end it with 0, and
# the desktop is left as it was.
#   desktops_e2e.sh DESKTOP SAVER MATCH DESK OUT_DIR
# DESKTOP
#   openbox, mutter, kwin, xfwm4,  that X11 window manager on a private Xorg (dummy driver) with
#   i3, bspwm, awesome             two RandR outputs, a dock with a strut on top of each monitor
#                                  and a normal window holding the focus; openbox and i3 also
#                                  start the saver while a menu holds the keyboard and the
#                                  pointer, and start a locker that the manager frames over it
#                                  (it must lock); openbox has xautolock start it; openbox,
#                                  mutter and i3 start i3lock over the running saver (it must
#                                  lock), and openbox powers the monitors down with DPMS (the
#                                  saver must end)
# On every desktop one saver then lives through what the desktop does around it (workspaces
# switched, windows opened there, a full-screen window, a window closing, a compositor
# starting and restarting, notifications): it keeps running through each, and a key ends it
# with 0. i3 makes its frames override-redirect, over nine tenths of a monitor, and picom maps
# a full-screen overlay: neither is a locker.
#   mutter-xwayland, kwin-xwayland that compositor nested in an Xvfb with two outputs, the
#                                  saver on its Xwayland (GNOME's and KDE's Wayland sessions)
# SAVER is lumivane, MATCH lumivane-match-shot, DESK lumivane-x-desk. Needs root (Xorg; the
# compositors run as the unprivileged test user, since they refuse root).
set -u
desktop=$1 saver=$2 match=$3 desk=$4
out=$5/desktop_$desktop
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/xorg_lib.sh"
mkdir -p "$out"
rm -f "$out"/*
title="Lumivane 3D Screensaver"
user=lumivane-test
dock_colour="#FF00FF"  # pure magenta, which the picture never has exactly

pids=()
server=""
session=""  # the desktop's process group: its manager, session bus and what that bus started
cleanup() {
  [ -n "$session" ] && kill -- "-$session" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  if [ -n "${runtime:-}" ]; then
    pkill -u "$user" -f "$runtime" 2>/dev/null
    rm -rf "$runtime"
  fi
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL ($desktop): $*"
  for f in "$out"/*.err "$out"/*.log; do
    [ -s "$f" ] && { echo "--- $f"; tail -15 "$f"; }
  done
  exit 1
}
skip() { echo "SKIP ($desktop): $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root (Xorg, and the user the compositors run as)"
lv_make_locker_user "$user"

# ---- the desktop ----------------------------------------------------------------------------
# Everything below runs against $DISPLAY (the saver's X server) and $shown (the server whose
# screen shows the monitors: the same one, or the X server a nested compositor draws into).
# as_user COMMAND...: in the compositor's session. Started in the background as
# `setsid "${as_user[@]}" ...`, $! leads the process group that cleanup ends as a whole.
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups env -i PATH=/usr/bin:/bin HOME=/nonexistent
  GSETTINGS_BACKEND=memory)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
monitors_settled() {  # the manager may lay the outputs out anew after it starts
  local now
  now=$(lv_monitors)
  [ -n "$now" ] && [ "$now" = "${settled:-}" ] && return 0
  settled=$now
  sleep 1
  return 1
}

case "$desktop" in
  openbox | mutter | kwin | xfwm4 | i3 | bspwm | awesome)
    lv_xorg_dummy_start "$out/xorg.log"
    case $? in 0) server=$LV_XORG_PID ;; 2) skip "$LV_WHY" ;; *) server=$LV_XORG_PID && fail "$LV_WHY" ;; esac
    lv_output_on DUMMY0 640 480 0 0 && xrandr --output DUMMY0 --primary || fail "cannot set up the first output"
    lv_output_on DUMMY1 480 270 640 0 || fail "cannot set up the second output"
    case "$desktop" in
      openbox) wm=(openbox) ;;
      mutter) wm=(mutter --x11 --replace) ;;
      kwin) wm=(kwin_x11 --replace) ;;
      xfwm4) wm=(xfwm4 --replace) ;;
      # Debian's own configuration, less the programs it starts (a locker among them).
      i3) grep -v '^exec' /etc/i3/config >"$out/i3.config" && wm=(i3 -c "$out/i3.config") ;;
      bspwm)
        printf '#!/bin/sh\nbspc monitor -d 1 2 3 4\n' >"$out/bspwmrc" && chmod +x "$out/bspwmrc"
        wm=(bspwm -c "$out/bspwmrc")
        ;;
      awesome) wm=(awesome) ;;
    esac
    command -v "${wm[0]}" >/dev/null || fail "no ${wm[0]}"
    GSETTINGS_BACKEND=memory setsid dbus-run-session -- "${wm[@]}" >"$out/wm.log" 2>&1 &
    session=$!
    pids+=("$session")
    poll 30 wm_running || fail "the window manager did not start"
    shown=$DISPLAY
    ;;
  mutter-xwayland | kwin-xwayland)
    lv_own_xvfb 250 269 1280x480x24 || fail "no Xvfb"
    server=$LV_OWN_XVFB
    shown=$DISPLAY
    runtime=$(mktemp -d /tmp/lv-desktop.XXXXXX)
    chown "$user" "$runtime" && chmod 700 "$runtime"
    if [ "$desktop" = mutter-xwayland ]; then
      setsid "${as_user[@]}" XDG_RUNTIME_DIR="$runtime" DISPLAY="$shown" MUTTER_DEBUG_NUM_DUMMY_MONITORS=2 \
        MUTTER_DEBUG_DUMMY_MODE_SPECS=640x480 \
        dbus-run-session -- mutter --nested --wayland --wayland-display lv-wayland >"$out/compositor.log" 2>&1 &
    else
      # This sandbox refuses the file capability /usr/bin/kwin_wayland carries; a copy has none.
      cp /usr/bin/kwin_wayland "$runtime/kwin_wayland" || fail "no kwin_wayland"
      chmod 755 "$runtime/kwin_wayland"
      setsid "${as_user[@]}" XDG_RUNTIME_DIR="$runtime" DISPLAY="$shown" dbus-run-session -- "$runtime/kwin_wayland" \
        --x11-display "$shown" --width 640 --height 480 --output-count 2 --xwayland --no-lockscreen --socket lv-wayland >"$out/compositor.log" 2>&1 &
    fi
    compositor=$! session=$!
    pids+=("$compositor")
    # Its Xwayland: the one started under this compositor (sockets of earlier runs may be
    # left behind, and their numbers used again), once it answers with two monitors.
    xwayland_found() {
      local p q n
      for p in $(pgrep -u "$user" -x Xwayland); do
        q=$p
        while [ -n "$q" ] && [ "$q" -gt 1 ] && [ "$q" != "$compositor" ]; do
          q=$(awk '/^PPid:/ { print $2 }' "/proc/$q/status" 2>/dev/null)
        done
        [ "$q" = "$compositor" ] || continue
        n=$(tr '\0' '\n' <"/proc/$p/cmdline" | grep -m1 -E '^:[0-9]+$') || continue
        XAUTHORITY=$(ls "$runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
        if [ -n "$XAUTHORITY" ]; then export XAUTHORITY; else unset XAUTHORITY; fi
        # KWin's Xwayland lets in only its own user: let root in too.
        [ "$desktop" = kwin-xwayland ] && "${as_user[@]}" DISPLAY="$n" xhost +si:localuser:root >/dev/null 2>&1
        [ "$(DISPLAY="$n" xrandr --listmonitors 2>/dev/null | head -n1)" = "Monitors: 2" ] &&
          { export DISPLAY="$n"; return 0; }
      done
      return 1
    }
    poll 40 xwayland_found || fail "no Xwayland with two monitors came up"
    if [ "$desktop" = kwin-xwayland ]; then
      # Each output is a window of the Xvfb, all at 0,0: put the second beside the first.
      two_nests() {
        mapfile -t nests < <(DISPLAY=$shown xwininfo -root -children 2>/dev/null |
          awk '/"KDE Wayland Compositor/ { print $1 }' | sort)
        [ "${#nests[@]}" = 2 ]
      }
      poll 10 two_nests || fail "not two KWin output windows: ${nests[*]}"
      DISPLAY=$shown xdotool windowmove "${nests[1]}" 640 0
    fi
    ;;
  *) fail "unknown desktop $desktop" ;;
esac
poll 30 monitors_settled || fail "the monitors never settled: $(lv_monitors | tr '\n' ';')"
mapfile -t heads < <(lv_monitors)
[ "${#heads[@]}" = 2 ] || fail "not two monitors: ${heads[*]}"
modes_before=$(lv_monitors)
echo "desktop $desktop on $DISPLAY; monitors (W H X Y, primary first): ${heads[*]/%/;}"

# Where the monitors are on the screen that shows them: nested outputs side by side from 0,0.
shown_at() {  # shown_at INDEX: "W H X Y" on $shown
  local w h x y
  read -r w h x y <<<"${heads[$1]}"
  case "$desktop" in *-xwayland) x=$(($1 * 640)) y=0 ;; esac
  echo "$w $h $x $y"
}

# Panels on top of each monitor, and a normal window that holds the focus.
docks=0
for head in "${heads[@]}"; do
  read -r w h x y <<<"$head"
  "$desk" dock "$x" "$y" "$w" 24 "$dock_colour" >"$out/dock$docks.out" 2>&1 &
  pids+=($!)
  poll 10 grep -q ready "$out/dock$docks.out" || fail "the dock did not show"
  docks=$((docks + 1))
done
if [ "$desktop" = "${desktop%-xwayland}" ]; then
  xmessage -geometry 300x80+60+80 "the focus is here" >/dev/null 2>&1 &
  pids+=($!)
  has_focus() { local f; f=$(xdotool getwindowfocus 2>/dev/null) && [ "$f" -gt 1 ] && xdotool getwindowname "$f" 2>/dev/null | grep -q xmessage; }
  poll 10 has_focus || echo "note: the window manager gave the new window no focus"
fi
focus_before=$(xdotool getwindowfocus 2>/dev/null)
states() { for w in $(xdotool search --name . 2>/dev/null); do echo "$w $(xprop -id "$w" _NET_WM_STATE 2>/dev/null)"; done | sort; }
states_before=$(states)

# ---- looking at the screen ------------------------------------------------------------------
shoot() { DISPLAY=$shown import -window root "$1" 2>/dev/null; }
dock_pixels() { lv_colour_pixels "$1" "$dock_colour"; }
lit() {
  local i
  shoot "$1" && [ "$(dock_pixels "$1")" = 0 ] || return 1
  for i in "${!heads[@]}"; do
    # shellcheck disable=SC2046
    [ "$(lv_bright "$1" $(shown_at "$i"))" -gt 0 ] || return 1
  done
}
covered() {  # covered SHOT: every monitor matches the formula; figures into SHOT.txt
  local i w h x y line
  shoot "$1" || return 1
  : >"$1.txt"
  for i in "${!heads[@]}"; do
    read -r w h x y <<<"$(shown_at "$i")"
    convert "$1" -crop "${w}x$h+$x+$y" +repage "$1.$i.png" &&
      line=$("$match" "$1.$i.png" --region $((w / 4)) $((h / 4)) $((w / 2)) $((h / 2))) ||
      { echo "$line" >>"$out/mismatches.log"; return 1; }
    echo "monitor ${heads[$i]// /,}: ${line#*: }" >>"$1.txt"
  done
}
saver_windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null; }
describe_windows() {
  local w info
  for w in $(saver_windows); do
    info=$(xwininfo -id "$w")
    printf '  window %s: %sx%s at %s,%s, override-redirect %s, state [%s]\n' "$w" \
      "$(awk '/Width:/ { print $2 }' <<<"$info")" "$(awk '/Height:/ { print $2 }' <<<"$info")" \
      "$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")" \
      "$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")" \
      "$(awk '/Override Redirect State:/ { print $4 }' <<<"$info")" \
      "$(xprop -id "$w" _NET_WM_STATE 2>/dev/null | sed 's/.*= //; s/.*not found.*//')"
  done
}

# run NAME ENDING CHECK: starts the saver, checks every monitor, ends it by ENDING (key or
# click). CHECK: "match" compares each monitor with the formula; "lit" only looks for the
# picture there and no dock (the match is dear on a loaded machine); "held" as "lit", with
# the keyboard held by another program at the start.
run() {
  local name=$1 ending=$2 check=$3 shot=$out/$1 try t0 ended how
  [ "$ending" = click ] && { read -r w h x y <<<"$(shown_at 1)"; DISPLAY=$shown xdotool mousemove $((x + w / 2)) $((y + h / 2)); }
  [ "$ending" = key ] && { read -r w h x y <<<"$(shown_at 0)"; DISPLAY=$shown xdotool mousemove $((x + w / 2)) $((y + h / 2)); }
  lv_launch_recorded "$out" "$name" "$saver" /s || fail "$name: the saver did not start"
  pids+=("$LV_RECORDER")
  poll 60 lit "$shot-lit.png" || fail "$name: not every monitor shows the saver (see $shot-lit.png)"
  if [ "$check" = match ]; then
    # A shot of a compositing manager's screen can mix two frames: a few tries.
    for try in 1 2 3 4 5 6 7 8; do
      covered "$shot-$try.png" && break
      [ "$try" = 8 ] && fail "$name: no shot matches the formula on every monitor (see $out/mismatches.log)"
    done
    while read -r line; do pass "$name: $line"; done <"$shot-$try.png.txt"
    pass "$name: dock pixels left: $(dock_pixels "$shot-$try.png") of $docks docks"
  else
    pass "$name: the picture on every monitor, dock pixels left: $(dock_pixels "$shot-lit.png") of $docks docks"
  fi
  describe_windows
  [ "$(lv_monitors)" = "$modes_before" ] || fail "$name: the monitors changed: $(lv_monitors | tr '\n' ';')"
  [ -s "$out/$name.status" ] && fail "$name: the saver ended on its own: $(cat "$out/$name.status")"
  if [ "$check" = held ]; then
    poll 10 grep -q "another program holds the keyboard" "$out/$name.err" ||
      fail "$name: no line about the held keyboard"
    pass "$name: said: $(cat "$out/$name.err")"
    poll 10 grep -q released "$out/holder.out" || fail "$name: the holder did not let go"
    sleep 1.5  # the saver tries again once a second
  fi
  t0=$(date +%s%N)
  if [ "$ending" = key ]; then DISPLAY=$shown xdotool key x; else DISPLAY=$shown xdotool click 1; fi
  poll 10 test -s "$out/$name.status" || fail "$name: still running 10 s after the $ending"
  how=$(cat "$out/$name.status") ended=$(cat "$out/$name.ended")
  [ "$how" = "code 0" ] || fail "$name: ended by the $ending with $how"
  pass "$name: the $ending ended it with code 0 after $(((ended - t0) / 1000000)) ms"
  poll 5 test -z "$(saver_windows)" || fail "$name: saver windows left: $(saver_windows)"
}

run first key match
if [ "$desktop" = "${desktop%-xwayland}" ]; then
  run second click lit
  if [ "$desktop" = i3 ] || [ "$desktop" = awesome ]; then
    # Their focus follows the pointer, which the click took to the other monitor: back to
    # where it was.
    read -r w h x y <<<"$(shown_at 0)"
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    sleep 0.5
  fi
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$focus_before" ] ||
    fail "the focus did not come back to $focus_before (now $(xdotool getwindowfocus 2>/dev/null))"
  pass "the focus is back on window $focus_before"
  [ "$(states)" = "$states_before" ] || { diff <(echo "$states_before") <(states); fail "window states changed"; }
  pass "no window's state changed, no mode changed"
fi
if [ "$desktop" = openbox ] || [ "$desktop" = i3 ]; then
  # A menu holds the keyboard and the pointer when the saver starts, and lets go 3 s later.
  # Under i3, whose frames cover the monitors, this once read as a locker's.
  "$desk" hold-input 3 >"$out/holder.out" 2>&1 &
  holder=$!
  pids+=("$holder")
  poll 5 grep -q ready "$out/holder.out" || fail "the holder did not take the keyboard"
  run held key held
fi
if [ "$desktop" = openbox ]; then
  # docs/x11.md's line for desktops without a locker: xautolock starts it (asked to lock now
  # rather than after its shortest idle time, a minute), a key ends it.
  xautolock -time 10 -locker "$saver /s" >"$out/xautolock.log" 2>&1 &
  pids+=($!)
  sleep 1
  xautolock -locknow || fail "xautolock -locknow failed"
  poll 60 lit "$out/xautolock-lit.png" || fail "xautolock did not start the saver (see $out/xautolock-lit.png)"
  pass "xautolock: the picture on every monitor, dock pixels left: $(dock_pixels "$out/xautolock-lit.png")"
  xdotool key x
  poll 10 test -z "$(saver_windows)" ||
    fail "xautolock's saver still runs after a key: windows $(saver_windows | tr '\n' ' '), $(pgrep -af "$saver")"
  poll 5 test -z "$(pgrep -f "^$saver /s")" || fail "xautolock's saver process is still there"
  pass "xautolock: a key ended it"
fi
# A screen locker that starts while the saver runs locks the session: the saver ends with 0
# and the locker holds the keyboard and shows its own colour on every monitor.
if [ "$desktop" = openbox ] || [ "$desktop" = mutter ] || [ "$desktop" = i3 ]; then
  lv_launch_recorded "$out" locked "$saver" /s || fail "locked: the saver did not start"
  pids+=("$LV_RECORDER")
  poll 60 lit "$out/locked-lit.png" || fail "locked: not every monitor shows the saver"
  t0=$(date +%s%N)
  i3lock -n -c 112233 >"$out/i3lock.log" 2>&1 &
  i3lock_pid=$!
  pids+=("$i3lock_pid")
  poll 10 test -s "$out/locked.status" || fail "locked: the saver still runs 10 s after i3lock started"
  [ "$(cat "$out/locked.status")" = "code 0" ] || fail "locked: the saver ended with $(cat "$out/locked.status")"
  ms=$((($(cat "$out/locked.ended") - t0) / 1000000))
  sleep 2
  kill -0 "$i3lock_pid" 2>/dev/null || fail "locked: i3lock gave up: $(tail -1 "$out/i3lock.log")"
  [ "$("$desk" keyboard-free)" = held ] || fail "locked: i3lock does not hold the keyboard"
  lock_everywhere() {
    local i w h x y
    shoot "$out/locked.png" || return 1
    for i in "${!heads[@]}"; do
      read -r w h x y <<<"$(shown_at "$i")"
      convert "$out/locked.png" -crop "${w}x$h+$x+$y" +repage "$out/locked.$i.png"
      [ "$(lv_colour_pixels "$out/locked.$i.png" "#112233")" -gt $((w * h * 9 / 10)) ] || return 1
    done
  }
  poll 5 lock_everywhere || fail "locked: the lock is not on every monitor (see $out/locked.png)"
  pass "locked: i3lock locked, its colour on every monitor; the saver ended with code 0 after $ms ms: $(cat "$out/locked.err")"
  kill "$i3lock_pid"
  wait "$i3lock_pid" 2>/dev/null
fi
if [ "$desktop" = openbox ] && ! xdpyinfo | grep -q DPMS; then
  # The dummy driver of Debian 12 initialises DPMS but does not offer it (nor do Xvfb and Xephyr).
  echo "NOT CHECKED ($desktop): this X server offers no DPMS extension, so the monitors' power-down is not tried"
elif [ "$desktop" = openbox ]; then
  # Monitors powered down: nobody sees the saver, which ends rather than draw for nobody.
  xset +dpms && xset dpms 0 0 0 || fail "cannot turn DPMS on"
  lv_launch_recorded "$out" dpms "$saver" /s || fail "dpms: the saver did not start"
  pids+=("$LV_RECORDER")
  poll 60 lit "$out/dpms-lit.png" || fail "dpms: not every monitor shows the saver"
  t0=$(date +%s%N)
  xset dpms force off
  poll 10 test -s "$out/dpms.status" || fail "dpms: the saver still runs 10 s after the monitors went off"
  [ "$(cat "$out/dpms.status")" = "code 0" ] || fail "dpms: the saver ended with $(cat "$out/dpms.status")"
  pass "dpms: monitors off, the saver ended with code 0 after $((($(cat "$out/dpms.ended") - t0) / 1000000)) ms: $(cat "$out/dpms.err")"
  xset dpms force on
fi
if [ "$desktop" = openbox ] || [ "$desktop" = i3 ]; then
  # A locker that the window manager frames (a managed full-screen window, then its grabs):
  # the frame is the manager's, but the grab is the locker's own, and the locker must lock.
  lv_launch_recorded "$out" framed "$saver" /s || fail "framed: the saver did not start"
  pids+=("$LV_RECORDER")
  poll 60 lit "$out/framed-lit.png" || fail "framed: not every monitor shows the saver"
  t0=$(date +%s%N)
  "$desk" framed-lock >"$out/framed-lock.out" 2>"$out/framed-lock.log" &
  framed_pid=$!
  pids+=("$framed_pid")
  poll 10 test -s "$out/framed.status" || fail "framed: the saver still runs 10 s after the locker started"
  [ "$(cat "$out/framed.status")" = "code 0" ] || fail "framed: the saver ended with $(cat "$out/framed.status")"
  poll 5 grep -q locked "$out/framed-lock.out" || fail "framed: the framed locker never held the keyboard and pointer"
  pass "framed: a locker the manager frames locked; the saver ended with code 0 after $((($(cat "$out/framed.ended") - t0) / 1000000)) ms: $(cat "$out/framed.err")"
  kill "$framed_pid"
  wait "$framed_pid" 2>/dev/null
fi

# ---- the desktop going on under one saver ---------------------------------------------------
# Each event, then a moment for the saver to misjudge it: it must still run.
bus_out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "sweep: no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus_out" | sed -n 1p)
pids+=("$(echo "$bus_out" | sed -n 2p)")
dunst >"$out/dunst.log" 2>&1 &
pids+=($!)
window_shown() { xdotool search --onlyvisible --classname "^$1\$" >/dev/null 2>&1; }
workspace() {  # workspace N (1 is the first)
  case "$desktop" in
    i3) i3-msg -q "workspace $1" ;;
    bspwm) bspc desktop -f "^$1" ;;
    *) xdotool set_desktop $(($1 - 1)) ;;
  esac
}
compositor_runs() { xdotool search --classname '^picom$' >/dev/null 2>&1; }
picom_settled() { compositor_runs || ! kill -0 "$picom_pid" 2>/dev/null; }
start_picom() {  # start_picom ARGS...: false when another compositor keeps it from starting
  picom "$@" >"$out/picom.log" 2>&1 &
  picom_pid=$!
  pids+=("$picom_pid")
  poll 10 picom_settled
  compositor_runs && kill -0 "$picom_pid" 2>/dev/null && return 0
  grep -q "composite manager is already running" "$out/picom.log" || fail "sweep: picom failed: $(cat "$out/picom.log")"
  return 1
}
events=0
survived() {  # survived EVENT: the saver still runs a while after it
  sleep 1
  [ -s "$out/sweep.status" ] && fail "sweep: the saver ended after '$1': $(cat "$out/sweep.status"): $(cat "$out/sweep.err")"
  events=$((events + 1))
  pass "sweep: kept running through: $1"
}
# Two windows side by side (i3 splits the monitor between them) on the first workspace.
xdotool set_num_desktops 4 2>/dev/null
workspace 1
xterm -name LvSweepA &
pids+=($!)
sweep_a=$!
xterm -name LvSweepB &
pids+=($!)
poll 10 window_shown LvSweepB || fail "sweep: the test windows did not open"
sleep 0.5
lv_launch_recorded "$out" sweep "$saver" /s || fail "sweep: the saver did not start"
pids+=("$LV_RECORDER")
poll 60 lit "$out/sweep-lit.png" || fail "sweep: not every monitor shows the saver"
sleep 1
desktop_before=$(xdotool get_desktop 2>/dev/null)
workspace 4
desktop_moved() { [ "$(xdotool get_desktop 2>/dev/null)" != "$desktop_before" ]; }
poll 3 desktop_moved || echo "NOT CHECKED ($desktop): the workspace did not change (still $desktop_before)"
survived "a switch to another workspace"
xterm -name LvSweepC &
pids+=($!)
poll 10 window_shown LvSweepC || fail "sweep: no window opened on the other workspace"
survived "a window opening on another workspace"
workspace 1
survived "a switch back"
# full_screen_window NAME [WHERE]: a full-screen xterm opens and closes; the saver survives both.
full_screen_window() {
  xterm -name "$1" -fullscreen &
  local window=$!
  pids+=("$window")
  poll 10 window_shown "$1" || fail "sweep: the full-screen window did not open$2"
  survived "a full-screen window opening$2"
  kill "$window"
  survived "the full-screen window closing$2"
}
full_screen_window LvSweepF ""
kill "$sweep_a"
survived "one of two windows side by side closing (the other grows)"
notify-send -t 3000 "Lumivane test" "a notification over the saver" || fail "sweep: notify-send failed"
poll 5 xdotool search --onlyvisible --classname '^Dunst$' >/dev/null || echo "note ($desktop): dunst showed no window"
survived "a notification"
if start_picom --backend xrender; then
  survived "a compositor starting (picom)"
  kill "$picom_pid"
  wait "$picom_pid" 2>/dev/null
  start_picom --backend xrender --unredir-if-possible || fail "sweep: picom did not start again: $(cat "$out/picom.log")"
  survived "the compositor restarting (picom --unredir-if-possible)"
  notify-send -t 3000 "Lumivane test" "a notification under picom" || fail "sweep: notify-send failed"
  survived "a notification under picom"
  # Under --unredir-if-possible a full-screen window unmaps the overlay, and its end maps it again.
  full_screen_window LvSweepG " under picom"
  kill "$picom_pid"
  wait "$picom_pid" 2>/dev/null
  survived "the compositor ending"
else
  echo "NOT CHECKED ($desktop): this desktop composites itself, so picom does not start: $(tail -1 "$out/picom.log")"
fi
poll 10 lit "$out/sweep-end.png" || fail "sweep: the saver no longer covers every monitor (see $out/sweep-end.png)"
t0=$(date +%s%N)
DISPLAY=$shown xdotool key x
poll 10 test -s "$out/sweep.status" || fail "sweep: still running 10 s after a key"
[ "$(cat "$out/sweep.status")" = "code 0" ] || fail "sweep: a key ended it with $(cat "$out/sweep.status")"
pass "sweep: $events events kept it running; a key then ended it with code 0 after $((($(cat "$out/sweep.ended") - t0) / 1000000)) ms"
echo "PASS ($desktop)"
