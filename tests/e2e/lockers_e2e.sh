#!/usr/bin/env bash
# The session's screen locker always wins over the full-screen saver (X11, an Xvfb of its own).
#   lockers_e2e.sh CASE SAVER X_DESK STALL_SHIM LOGIND_STANDIN OUT_DIR
# CASE
#   i3lock, xsecurelock, slock, xtrlock, xscreensaver, mate, cinnamon
#             that real locker in both orders (mate-screensaver's and cinnamon-screensaver's
#             daemons on a session bus of their own, locked by their -command --lock). Saver first: the locker's start ends the saver
#             with 0, and the locker locks (it runs, holds the keyboard, the screen is its own).
#             Locker first: the saver ends with 0 and one line, drawing nothing, the lock
#             stays. Each time the locker is then unlocked with its user's password (or ended)
#             and no saver is left on the screen.
#   inputgrab a locker that grabs through the input extension alone, before it makes any
#             window, as GTK 3 lockers do (XInput 2's XIGrabDevice, XInput 1's GrabDevice),
#             retrying every 100 ms: the saver ends with 0 and its line within 500 ms, and
#             the grab then succeeds
#   stuck     a saver whose buffer swap never returns after some frames lets go of the
#             keyboard within 8 s
#   unseen    the X server's own screen saver turning on ends the saver
#   xautolock the README's pairing: the idle watcher (--idle 2) starts the saver, and
#             xautolock -time 1 starts i3lock a minute later, while the saver is up: it locks,
#             no saver comes back while it is locked, and the next one comes an idle time after
#             the password's last key
#   xss-lock  the same with the README's other pairing (Debian 13 has no xautolock): xset s 6
#             and xss-lock start i3lock when the X server's idle time is up
#   all       every case above (mate and cinnamon on two monitors too), the minute-long xautolock one beside the others (each case
#             has an Xvfb of its own)
#   logind    a stand-in for logind on a bus of its own: the session's Lock and the system's
#             PrepareForSleep(true) each end the saver
#   desktops  the five lockers in both orders again, on desktops whose own windows look like a
#             locker's: under i3 (override-redirect frames over nine tenths of a monitor) and
#             openbox, on one monitor and on two, with and without picom (a full-screen
#             overlay; xsecurelock maps that overlay itself); xautolock under i3 with picom
#             on two monitors beside them
# LV_LOCKERS_DESKTOP (i3, openbox, i3-picom, openbox-picom) runs a locker's case under that
# desktop, and LV_LOCKERS_MONITORS=2 splits the screen into two RandR monitors.
# Lockers run as the unprivileged user lumivane-lock, who has a password (xtrlock and slock
# need one; slock and xsecurelock refuse root). Needs root to make that user.
# LV_TEST_ROOT names another release's root (trixie_e2e.sh makes it, with the saver installed):
# the lockers run from there, under the same user and password.
set -u
case_=$1 saver=$2 desk=$3 shim=$4 standin_tool=$5
desktop=${LV_LOCKERS_DESKTOP:-}
monitors=${LV_LOCKERS_MONITORS:-1}
out=$6/lockers_$case_${desktop:+_${desktop}_$monitors}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
mkdir -p "$out"
rm -rf "${out:?}"/*
chmod 755 "$out"
user=lumivane-lock
password=Lv-unlock-1
desktop_colour="#305030"  # the root window's, shown where nothing covers it
lock_colour="112233"      # i3lock's

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  pkill -u "$user" -f "DISPLAY=$DISPLAY" 2>/dev/null
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "${LV_OWN_XVFB:-}" ] && kill "$LV_OWN_XVFB" 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_): $*"
  for f in "$out"/*.err "$out"/*.log; do
    [ -s "$f" ] && { echo "--- $f"; tail -8 "$f"; }
  done
  exit 1
}
[ "$(id -u)" = 0 ] || fail "needs root (the lockers' user)"
if ! id "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
    fail "cannot create the user $user"
fi
echo "$user:$password" | chpasswd || fail "cannot set the password of $user"
test_root=${LV_TEST_ROOT:-}
if [ -n "$test_root" ]; then
  getent passwd "$user" >>"$test_root/etc/passwd"
  getent group "$user" >>"$test_root/etc/group"
  grep "^$user:" /etc/shadow >>"$test_root/etc/shadow"
fi

lv_own_xvfb 40 89 640x480x24 || fail "no Xvfb"
xsetroot -solid "$desktop_colour"
if [ "$monitors" = 2 ]; then
  # Two RandR 1.5 monitors on the one screen, as i3 and the saver's watch both read them.
  xrandr --setmonitor lv-left 320/0x480/0+0+0 screen >/dev/null &&
    xrandr --setmonitor lv-right 320/0x480/0+320+0 none >/dev/null || fail "cannot split the screen"
fi
case "$desktop" in
  "") ;;
  i3 | i3-picom | openbox | openbox-picom)
    if [ "${desktop%-picom}" = i3 ]; then
      grep -v '^exec' /etc/i3/config >"$out/i3.config"  # Debian's, less the programs it starts
      i3 -c "$out/i3.config" >"$out/wm.log" 2>&1 &
    else
      openbox >"$out/wm.log" 2>&1 &
    fi
    pids+=($!)
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    poll 20 wm_running || fail "the window manager did not start"
    if [ "$desktop" != "${desktop%-picom}" ]; then
      picom --backend xrender >"$out/picom.log" 2>&1 &
      pids+=($!)
      poll 10 xdotool search --classname '^picom$' >/dev/null || fail "picom did not start"
    fi
    ;;
  *) fail "no such desktop: $desktop" ;;
esac
export LIBGL_ALWAYS_SOFTWARE=1

shot() { import -window root "$out/$1.png" 2>/dev/null; }
area=$((640 * 480))
shows_colour() {  # shows_colour NAME COLOUR: most of the screen has that colour
  shot "$1" && [ "$(lv_colour_pixels "$out/$1.png" "#$2")" -gt $((area * 9 / 10)) ]
}
shows_effect() { shot "$1" && [ "$(lv_bright "$out/$1.png" 640 480 0 0)" -gt 500 ]; }
shows_no_effect() { shot "$1" && [ "$(lv_bright "$out/$1.png" 640 480 0 0)" -lt 50 ]; }
# The unlocked desktop: the root's colour; picom paints a root without a pixmap grey instead.
desktop_shown() {
  if [ "$desktop" != "${desktop%-picom}" ]; then shows_colour "$1" 808080; else shows_colour "$1" "${desktop_colour#\#}"; fi
}
keyboard_held() { [ "$("$desk" keyboard-free 2>/dev/null)" = held ]; }
saver_ended() { [ -s "$out/$started_name.status" ]; }
saver_ended_named() { [ -s "$out/$1.status" ]; }
now_ns() { date +%s%N; }

as_locker() {
  ${test_root:+chroot "$test_root"} runuser -u "$user" -- env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    XDG_RUNTIME_DIR="$home/run" DBUS_SESSION_BUS_ADDRESS="unix:path=$home/run/bus" GSETTINGS_BACKEND=memory "$@"
}
home=$out/home
mkdir -p "$home/run"
chown -R "$user" "$home"
chmod 700 "$home/run"

# ---- the lockers ------------------------------------------------------------------------------
locker_pid=""
start_locker() {
  case "$case_" in
    i3lock) as_locker i3lock -n -c "$lock_colour" >"$out/locker.log" 2>&1 & ;;
    xsecurelock) as_locker xsecurelock >"$out/locker.log" 2>&1 & ;;
    slock)
      # Its file capabilities are refused in some sandboxes: a copy without them, set-group-id
      # shadow as Debian's own is, reads the password hash all the same.
      cp /usr/bin/slock "$out/slock" && chgrp shadow "$out/slock" && chmod 2755 "$out/slock" || fail "slock copy"
      as_locker "$out/slock" >"$out/locker.log" 2>&1 &
      ;;
    xtrlock) as_locker xtrlock -b >"$out/locker.log" 2>&1 & ;;
    xscreensaver)
      as_locker xscreensaver-command -lock >"$out/locker.log" 2>&1 &
      pids+=($!)
      return
      ;;
    mate | cinnamon)
      as_locker "$case_-screensaver-command" --lock >"$out/locker.log" 2>&1 &
      pids+=($!)
      return
      ;;
  esac
  locker_pid=$!
  pids+=("$locker_pid")
}
locker_running() {
  if [ "$case_" = mate ] || [ "$case_" = cinnamon ]; then
    as_locker "$case_-screensaver-command" --query 2>/dev/null | grep -q "is active"
  elif [ "$case_" = xscreensaver ]; then
    xprop -root _SCREENSAVER_STATUS 2>/dev/null | grep -qv '= 0,'
  else
    kill -0 "$locker_pid" 2>/dev/null
  fi
}
locker_gone() { ! locker_running; }
white_not_desktop() {  # nearly all white (the saver's picture is dark), not picom's grey desktop
  [ "$(convert "$out/$1.png" -colorspace gray -format '%[fx:mean > 0.8]' info:)" = 1 ] &&
    [ "$(lv_colour_pixels "$out/$1.png" "#808080")" -lt $((area / 10)) ]
}
lock_shown() {
  if [ "$case_" = i3lock ]; then
    shows_colour "$1" "$lock_colour"
  elif [ "$case_" = cinnamon ]; then
    shows_colour "$1" 000000  # black behind its clock
  elif [ "$desktop" != "${desktop%-picom}" ]; then
    # Under picom xsecurelock, on the composite overlay, can show white instead of black.
    shows_no_effect "$1" || white_not_desktop "$1"
  else
    shows_no_effect "$1"
  fi
}
unlock() {
  # A key first: xsecurelock and xscreensaver show their password prompt on one.
  xdotool key shift
  sleep 0.5
  xdotool type --delay 30 "$password"
  xdotool key Return
  # xscreensaver's prompt takes no typed password for a daemon run as a user here (see the
  # plain xscreensaver case, which still tries): on the desktops' runs it is ended at once.
  local wait=10
  [ "$case_" = xscreensaver ] && [ -n "$desktop" ] && wait=0
  if ! poll "$wait" locker_gone; then
    # The unlock itself is the locker's business; end it so the screen comes back.
    echo "note ($case_): the password did not unlock it within $wait s; ended instead"
    if [ "$case_" = mate ] || [ "$case_" = cinnamon ]; then
      kill "$daemon_pid"
      wait "$daemon_pid" 2>/dev/null
      start_gtk_daemon
    elif [ "$case_" = xscreensaver ]; then
      # The daemon and its display process (which holds the windows) as a whole; the next
      # case gets a new daemon.
      pkill -u "$user" xscreensaver
      poll 5 bash -c '! pgrep -u '"$user"' xscreensaver >/dev/null' || fail "xscreensaver does not end"
      start_daemon
    else
      kill "$locker_pid"
      poll 5 locker_gone
    fi
  fi
}
start_daemon() {
  as_locker xscreensaver --no-splash --verbose --log "$home/xscreensaver.log" >/dev/null 2>&1 &
  pids+=($!)
  poll 20 as_locker xscreensaver-command -time >/dev/null 2>&1 || fail "the xscreensaver daemon does not answer"
}
# MATE's and Cinnamon's lockers: their daemon on a session bus of the user's own.
start_gtk_daemon() {
  if [ "$case_" = mate ]; then
    as_locker mate-screensaver --no-daemon >>"$out/daemon.log" 2>&1 &
  else
    as_locker cinnamon-screensaver >>"$out/daemon.log" 2>&1 &
  fi
  daemon_pid=$!
  pids+=("$daemon_pid")
  poll 20 bash -c "$(declare -f as_locker); home=$home DISPLAY=$DISPLAY; user=$user; as_locker $case_-screensaver-command --query" \
    >/dev/null 2>&1 || fail "the $case_ screensaver daemon does not answer"
}
if [ "$case_" = mate ] || [ "$case_" = cinnamon ]; then
  command -v "$case_-screensaver" >/dev/null || fail "$case_-screensaver is not installed (scripts/setup installs it)"
  pids+=("$(as_locker dbus-daemon --session --fork --print-pid=1 --address="unix:path=$home/run/bus")")
  start_gtk_daemon
fi
if [ "$case_" = xscreensaver ]; then
  cat >"$home/.xscreensaver" <<EOF
timeout:	0:30:00
lock:		True
fade:		False
unfade:		False
splash:		False
mode:		blank
EOF
  chown "$user" "$home/.xscreensaver"
  start_daemon
fi

report() { echo "result: $*" | tee -a "$out/results.txt"; }

saver_first() {
  lv_launch_recorded "$out" saver_first "$saver" /s || fail "the saver did not start"
  pids+=("$LV_RECORDER")
  poll 20 shows_effect first-saver || fail "saver first: the saver shows no effect"
  poll 5 keyboard_held_quietly || true
  local t0
  t0=$(now_ns)
  start_locker
  poll 10 saver_ended || fail "saver first: the saver still runs 10 s after the locker started"
  local ended ms
  ended=$(cat "$out/saver_first.ended")
  ms=$(((ended - t0) / 1000000))
  [ "$(cat "$out/saver_first.status")" = "code 0" ] || fail "saver first: the saver ended with $(cat "$out/saver_first.status")"
  poll 15 keyboard_held || fail "saver first: the locker never took the keyboard"
  sleep 2
  locker_running || fail "saver first: the locker gave up: $(tail -2 "$out/locker.log")"
  keyboard_held || fail "saver first: the locker no longer holds the keyboard"
  poll 5 lock_shown first-locked || fail "saver first: the screen does not show the lock ($out/first-locked.png)"
  report "$case_ saver-first: locked; screen: the lock; saver: $(cat "$out/saver_first.status"), ${ms} ms after the locker started; line: $(head -c 200 "$out/saver_first.err")"
  unlock
  poll 5 desktop_shown first-unlocked || fail "saver first: after the unlock the desktop is not shown"
}
# The saver's own grab is a grab too: wait for it quietly, without probing it with a grab of ours
# (the saver would rightly step aside for that). Its pointer grab hides the cursor; nothing
# to look at, so a short settle is all.
keyboard_held_quietly() { sleep 0.3; }

locker_first() {
  start_locker
  poll 15 keyboard_held || fail "locker first: the locker never took the keyboard"
  poll 5 lock_shown second-locked-before || true
  lv_launch_recorded "$out" locker_first "$saver" /s || fail "the saver did not start"
  pids+=("$LV_RECORDER")
  poll 10 saver_ended || fail "locker first: the saver still runs after 10 s"
  [ "$(cat "$out/locker_first.status")" = "code 0" ] ||
    fail "locker first: the saver ended with $(cat "$out/locker_first.status")"
  [ "$(wc -l <"$out/locker_first.err")" -eq 1 ] || fail "locker first: not one line on standard error"
  locker_running || fail "locker first: the locker gave up"
  keyboard_held || fail "locker first: the locker no longer holds the keyboard"
  # A compositor may repaint the locker's window a moment after the saver has gone.
  poll 5 lock_shown second-locked || fail "locker first: the screen does not show the lock ($out/second-locked.png)"
  report "$case_ locker-first: locked; screen: the lock; saver: $(cat "$out/locker_first.status"); line: $(cat "$out/locker_first.err")"
  unlock
  poll 5 desktop_shown second-unlocked || fail "locker first: after the unlock the desktop is not shown"
}

case "$case_" in
  xautolock | xss-lock)
    lv_launch_recorded "$out" watcher "$saver" --idle 2 || fail "the watcher did not start"
    pids+=("$LV_RECORDER" "$started")
    watcher=$started
    poll 10 grep -q 'lumivane: watching' "$out/watcher.err" || fail "the watcher does not watch"
    if [ "$case_" = xautolock ]; then
      xautolock -time 1 -locker "runuser -u $user -- env -i DISPLAY=$DISPLAY i3lock -n -c $lock_colour" \
        >"$out/$case_.log" 2>&1 &
    else
      # The X server's own idle time, then xss-lock (as the user, as i3's exec starts it).
      xset s 6
      ${test_root:+chroot "$test_root"} runuser -u "$user" -- env -i DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
        xss-lock -- i3lock -n -c "$lock_colour" >"$out/$case_.log" 2>&1 &
    fi
    pids+=($!)
    saver_of() { ps -o pid=,stat=,comm= --ppid "$watcher" | awk '$2 !~ /^Z/ && $3 == "lumivane" { print $1; exit }'; }
    saver_up() { [ -n "$(saver_of)" ]; }
    no_saver() { [ -z "$(saver_of)" ]; }
    i3lock_pid() {  # this display's: other cases run theirs beside this one
      local p
      for p in $(pgrep -u "$user" -x i3lock); do
        { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$p"
      done
    }
    i3lock_up() { [ -n "$(i3lock_pid)" ]; }
    poll 10 saver_up || fail "the watcher started no saver"
    poll 20 shows_effect "$case_-saver" || fail "the saver shows no effect"
    poll 90 i3lock_up || fail "$case_ started no locker within 90 s"
    t0=$(now_ns)
    poll 5 no_saver || fail "the saver still runs over i3lock"
    ms=$((($(now_ns) - t0) / 1000000))
    sleep 2
    i3lock_up || fail "i3lock gave up: $(cat "$out/$case_.log")"
    keyboard_held || fail "i3lock does not hold the keyboard"
    poll 5 shows_colour "$case_-locked" "$lock_colour" || fail "the screen does not show the lock"
    for _ in $(seq 1 60); do
      no_saver || fail "the watcher started a saver over the lock"
      sleep 0.1
    done
    grep -q "steps aside" "$out/watcher.err" || fail "no line from the saver saying why it ended"
    report "$case_ + --idle 2: i3lock locked while the saver was up; saver gone within $ms ms; no saver for 6 s over the lock"
    xdotool type --delay 30 "$password"
    xdotool key Return
    t_key=$(now_ns)
    i3lock_gone() { ! i3lock_up; }
    poll 10 i3lock_gone || fail "the password did not unlock i3lock"
    poll 10 saver_up || fail "no saver after the unlock"
    delay=$((($(now_ns) - t_key) / 1000000))
    [ "$delay" -ge 1700 ] || fail "a saver $delay ms after the unlock's last key, with an idle time of 2 s"
    report "$case_ + --idle 2: after the unlock the next saver came $delay ms after the last key"
    pass "$case_'s locker wins over the watcher's saver"
    ;;
  all)
    # The xautolock case mostly waits for its minute: it runs beside the others.
    bash "$0" xautolock "$saver" "$desk" "$shim" "$standin_tool" "$6" >"$out/xautolock.txt" 2>&1 &
    background=$!
    failed=0
    for c in i3lock xsecurelock slock xtrlock xscreensaver mate cinnamon inputgrab stuck unseen logind xss-lock; do
      bash "$0" "$c" "$saver" "$desk" "$shim" "$standin_tool" "$6" || failed=1
    done
    # The GTK 3 lockers cover each monitor with a window of their own.
    for c in mate cinnamon; do
      LV_LOCKERS_MONITORS=2 bash "$0" "$c" "$saver" "$desk" "$shim" "$standin_tool" "$6" | sed "s/^/[2 monitors] /"
      [ "${PIPESTATUS[0]}" = 0 ] || failed=1
    done
    wait "$background" || failed=1
    cat "$out/xautolock.txt"
    [ "$failed" = 0 ] || fail "a case failed"
    pass "every locker case"
    ;;
  desktops)
    # xautolock's minute under i3 with picom on two monitors, beside the others.
    LV_LOCKERS_DESKTOP=i3-picom LV_LOCKERS_MONITORS=2 bash "$0" xautolock "$saver" "$desk" "$shim" "$standin_tool" \
      "$6" >"$out/xautolock.txt" 2>&1 &
    background=$!
    failed=0
    for setting in "i3 1" "i3-picom 2" "openbox 2" "openbox-picom 1"; do
      read -r d m <<<"$setting"
      for c in i3lock xsecurelock slock xtrlock xscreensaver; do
        LV_LOCKERS_DESKTOP=$d LV_LOCKERS_MONITORS=$m bash "$0" "$c" "$saver" "$desk" "$shim" "$standin_tool" "$6" |
          sed "s/^/[$d, $m monitor(s)] /"
        [ "${PIPESTATUS[0]}" = 0 ] || failed=1
      done
    done
    wait "$background" || failed=1
    sed "s/^/[i3-picom, 2 monitor(s)] /" "$out/xautolock.txt"
    [ "$failed" = 0 ] || fail "a locker lost on a desktop"
    pass "every locker in both orders under i3 and openbox, with and without picom, on one and two monitors"
    ;;
  i3lock | xsecurelock | slock | xtrlock | xscreensaver | mate | cinnamon)
    saver_first
    sleep 1
    locker_first
    pass "$case_ in both orders"
    ;;
  inputgrab)
    for version in 2 1; do
      lv_launch_recorded "$out" "inputgrab$version" "$saver" /s || fail "no start"
      pids+=("$LV_RECORDER")
      poll 20 shows_effect "inputgrab$version-drawn" || fail "the saver shows no effect"
      sleep 0.3
      t0=$(now_ns)
      "$desk" input-grab "$version" >"$out/inputgrab$version.log" 2>&1 &
      grabber=$!
      pids+=("$grabber")
      poll 5 saver_ended_named "inputgrab$version" || fail "XInput $version: the saver still runs"
      ms=$((($(cat "$out/inputgrab$version.ended") - t0) / 1000000))
      [ "$(cat "$out/inputgrab$version.status")" = "code 0" ] || fail "XInput $version: it ended with $(cat "$out/inputgrab$version.status")"
      grep -q "steps aside" "$out/inputgrab$version.err" || fail "XInput $version: no line saying why"
      [ "$ms" -le 500 ] || fail "XInput $version: the saver ended only $ms ms after the grab began"
      poll 10 grep -q locked "$out/inputgrab$version.log" || fail "XInput $version: the grab never succeeded"
      report "inputgrab XInput $version: saver $(cat "$out/inputgrab$version.status") $ms ms after the grab began; the grab then held; line: $(cat "$out/inputgrab$version.err")"
      kill "$grabber"
      wait "$grabber" 2>/dev/null
    done
    pass "grabs through the input extension end the saver"
    ;;
  stuck)
    lv_launch_recorded "$out" stuck env LD_PRELOAD="$shim" LV_STALL_AFTER=40 "$saver" /s || fail "no start"
    pids+=("$LV_RECORDER")
    poll 20 shows_effect stuck-drawn || fail "the saver shows no effect"
    # Its frames stop within a second or so; from then it has 5 s.
    t0=$(now_ns)
    poll 10 saver_ended || fail "the stuck saver still runs after 10 s"
    ms=$((($(cat "$out/stuck.ended") - t0) / 1000000))
    [ "$(cat "$out/stuck.status")" = "code 0" ] || fail "the stuck saver ended with $(cat "$out/stuck.status")"
    grep -q "no frame for 5 s" "$out/stuck.err" || fail "no line saying why"
    [ "$ms" -le 8000 ] || fail "the keyboard was free only after $ms ms"
    [ "$("$desk" keyboard-free)" = free ] || fail "the keyboard is still held"
    report "stuck: keyboard free $ms ms after the first look at its drawing; saver: $(cat "$out/stuck.status")"
    pass "a stuck saver lets go"
    ;;
  unseen)
    lv_launch_recorded "$out" unseen "$saver" /s || fail "no start"
    pids+=("$LV_RECORDER")
    poll 20 shows_effect unseen-drawn || fail "the saver shows no effect"
    t0=$(now_ns)
    xset s activate
    poll 5 saver_ended || fail "the saver still runs under the X server's blanking"
    ms=$((($(cat "$out/unseen.ended") - t0) / 1000000))
    [ "$(cat "$out/unseen.status")" = "code 0" ] || fail "it ended with $(cat "$out/unseen.status")"
    report "unseen (xset s activate): saver $(cat "$out/unseen.status") after $ms ms"
    # Started while the screen is blanked: it does not start at all.
    lv_launch_recorded "$out" blanked "$saver" /s || fail "no start"
    poll 10 saver_ended || fail "a saver started under the blanking still runs"
    grep -q "blanked the screen: the saver does not start" "$out/blanked.err" || fail "no line saying why"
    xset s reset
    pass "the X server's blanking ends the saver"
    ;;
  logind)
    bus_out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no private bus"
    bus_address=$(echo "$bus_out" | sed -n 1p)
    pids+=("$(echo "$bus_out" | sed -n 2p)")
    export DBUS_SYSTEM_BUS_ADDRESS=$bus_address
    for signal in lock sleep; do
      coproc standin { "$standin_tool"; }
      pids+=("$standin_PID")
      read -r -t 5 ready <&"${standin[0]}" && [ "$ready" = ready ] || fail "the logind stand-in did not start"
      lv_launch_recorded "$out" "logind_$signal" "$saver" /s || fail "no start"
      pids+=("$LV_RECORDER")
      poll 20 shows_effect "logind-$signal" || fail "the saver shows no effect"
      t0=$(now_ns)
      echo "$signal" >&"${standin[1]}"
      poll 5 saver_ended || fail "'$signal' did not end the saver"
      ms=$((($(cat "$out/logind_$signal.ended") - t0) / 1000000))
      [ "$(cat "$out/logind_$signal.status")" = "code 0" ] || fail "it ended with $(cat "$out/logind_$signal.status")"
      report "logind $signal: saver $(cat "$out/logind_$signal.status") after $ms ms: $(cat "$out/logind_$signal.err")"
      kill "$standin_PID" 2>/dev/null
      wait "$standin_PID" 2>/dev/null
    done
    pass "logind's Lock and PrepareForSleep end the saver"
    ;;
  *) fail "no such case" ;;
esac
