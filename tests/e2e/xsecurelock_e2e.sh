#!/usr/bin/env bash
# The hack under the real xsecurelock, on a display with two monitors:
#   xsecurelock_e2e.sh BUILD_DIR MATCH_TOOL
# installs BUILD_DIR (cmake --install) into a scratch prefix and locks the display with
# XSECURELOCK_SAVER pointing at the installed lumivane, as its users set it up. Checks that:
#   - xsecurelock starts one copy per monitor as "lumivane -root", with the monitor's window
#     in XSCREENSAVER_WINDOW, and both halves of the screen show the effect;
#   - the copies write nothing on standard output (it goes where xsecurelock's goes);
#   - ending the lock (SIGTERM to xsecurelock, which stops its savers with SIGTERM) leaves no
#     copy running and no window of ours on the display.
# Runs xsecurelock as the unprivileged user lumivane-test (as the daemon test does), made here
# when missing. Exit 77 (skipped) without root or without xsecurelock.
set -u
build=$1 match=$2
user=lumivane-test
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../../scripts/lib/xvfb.sh"

command -v xsecurelock >/dev/null ||
  { echo "SKIP: xsecurelock is not installed (scripts/setup installs it)"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to run xsecurelock as the user $user"; exit 77; }
lv_make_locker_user "$user"

work=$(mktemp -d)
chmod 755 "$work"
home=$work/home
locker_pid=""
hack=$work/prefix/libexec/xscreensaver/lumivane  # where cmake --install puts it
ours() { lv_copies_of "$user" "$hack"; }  # the copies of this run's install
cleanup() {
  [ -n "$locker_pid" ] && kill "$locker_pid" 2>/dev/null
  for p in $(ours); do kill -KILL "$p" 2>/dev/null; done
  lv_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/locker.err" ] && { echo "--- xsecurelock's standard error (last lines)"; tail -15 "$work/locker.err"; }
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install $build"
chmod -R a+rX "$prefix"
saver=$prefix/bin/lumivane
[ -x "$saver" ] && [ "$(readlink -f "$saver")" = "$hack" ] || fail "no lumivane in bin/ leading to $hack"

# A display of our own: two monitors side by side, kept across clients (-noreset).
unset DISPLAY
lv_start_xvfb 1280x720x24 || fail "no Xvfb"
trap cleanup EXIT  # lv_start_xvfb sets its own
xrandr --setmonitor L 640/169x720/190+0+0 screen >/dev/null &&
  xrandr --setmonitor R 640/169x720/190+640+0 none >/dev/null || fail "xrandr --setmonitor"

mkdir -p "$home"
chown "$user" "$home"
runuser -u "$user" -- env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LIBGL_ALWAYS_SOFTWARE=1 \
  XSECURELOCK_SAVER="$saver" xsecurelock >"$work/locker.out" 2>"$work/locker.err" &
locker_pid=$!

copies() { ours | wc -l; }
copies_are() { [ "$(copies)" -eq "$1" ]; }
matches() {
  convert "$1" -crop "640x720+$2+0" +repage "$1.$2.png" &&
    "$match" "$1.$2.png" --region 160 240 320 240 >"$1.$2.txt" 2>&1
}
both_match() {
  import -window root "$work/shot.png" 2>/dev/null && matches "$work/shot.png" 0 && matches "$work/shot.png" 640
}

poll 60 copies_are 2 || fail "$(copies) copies of the hack, 2 expected"
windows=()
for pid in $(ours); do
  args=$(tr '\0' ' ' <"/proc/$pid/cmdline")
  window=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  echo "copy $pid: '${args% }' with XSCREENSAVER_WINDOW=$window"
  [ "${args% }" = "$saver -root" ] || fail "copy $pid was started as '$args'"
  [[ "$window" =~ ^(0x)?[0-9a-fA-F]+$ ]] || fail "copy $pid has no window in XSCREENSAVER_WINDOW"
  windows+=("$window")
done
[ "${windows[0]}" != "${windows[1]}" ] || fail "both copies draw into the same window"
poll 90 both_match || fail "the monitors do not both show the effect: $(cat "$work"/shot.png.*.txt 2>/dev/null)"
for x in 0 640; do echo "monitor at x=$x: $(cat "$work/shot.png.$x.txt")"; done
[ -s "$work/locker.out" ] && fail "standard output: $(head -3 "$work/locker.out")"
echo "standard output: nothing"

# Unlocking is a password away; ending xsecurelock stops its savers the same way.
t0=$(date +%s%N)
kill -TERM "$locker_pid"
poll 10 copies_are 0 || fail "$(copies) copies still running after xsecurelock ended"
echo "lock ended: no copy left after $((($(date +%s%N) - t0) / 1000000)) ms"
wait "$locker_pid" 2>/dev/null
locker_pid=""
left=$(xwininfo -root -tree | grep -c '"Lumivane 3D Screensaver"')
[ "$left" -eq 0 ] || fail "$left window(s) of the saver left on the display"
echo "no window of the saver left"
sed "s/^/xsecurelock said: /" "$work/locker.err" | head -5
echo "PASS"
