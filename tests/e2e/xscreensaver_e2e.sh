#!/usr/bin/env bash
# The hack under the real xscreensaver daemon, on a display with two monitors:
#   xscreensaver_e2e.sh BUILD_DIR MATCH_TOOL [blank|cycle]
# installs BUILD_DIR (cmake --install) into a scratch prefix, starts the daemon with
# "lumivane --root" as its only program, blanks, and checks that:
#   blank (the default):
#   - one copy runs per monitor and both halves of the screen show the effect;
#   - the daemon started each copy once (no restarts) and logged no abnormal exit;
#   - the saver opened no top-level window of its own (it draws inside the daemon's windows);
#   - a copy for a settings preview window ("--window-id") runs beside the blanked screen;
#   - deactivating leaves no process behind.
#   cycle: the daemon replaces its hacks every few seconds (with SIGTERM), then deactivates:
#   - its log shows every stop of ours as "exited normally with SIGTERM" and none abnormal;
#   - never more than one copy per monitor runs, and none is left at the end.
# The daemon refuses to run hacks as root, so it runs as the unprivileged user lumivane-test,
# made here when missing. Exit 77 (skipped) without root or without the daemon.
# LV_TEST_ROOT names another release's root with the package installed (trixie_e2e.sh): the
# daemon and the hack are that root's, BUILD_DIR is not used.
set -u
build=$1 match=$2 scenario=${3:-blank}
user=lumivane-test
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../../scripts/lib/xvfb.sh"

command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null ||
  { echo "SKIP: xscreensaver is not installed (scripts/setup installs it)"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to run the daemon as the user $user"; exit 77; }
lv_make_locker_user "$user"
test_root=${LV_TEST_ROOT:-}
if [ -n "$test_root" ]; then
  getent passwd "$user" >>"$test_root/etc/passwd"
  getent group "$user" >>"$test_root/etc/group"
fi

work=$(mktemp -d)
chmod 755 "$work"
home=$work/home
log=$home/xscreensaver.log
daemon_pid=""
host_pid=""
# The hack's folder as the daemon sees it, and the hack as this machine sees it.
hacks=$work/prefix/libexec/xscreensaver hack=$work/prefix/libexec/xscreensaver/lumivane
[ -n "$test_root" ] && hacks=/usr/libexec/xscreensaver hack=$test_root/usr/libexec/xscreensaver/lumivane
ours() { lv_copies_of "$user" "$hack"; }  # the copies of this run's install
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null
  for p in $(ours); do kill -KILL "$p" 2>/dev/null; done
  lv_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && { echo "--- the daemon's log (last lines)"; tail -25 "$log"; }
  exit 1
}

prefix=$work/prefix
if [ -z "$test_root" ]; then
  cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install $build"
  chmod -R a+rX "$prefix"
fi
[ -x "$hack" ] || fail "no hack in libexec/xscreensaver"

# A display of our own: two monitors side by side, kept across clients (-noreset).
unset DISPLAY
lv_start_xvfb 1280x720x24 || fail "no Xvfb"
trap cleanup EXIT  # lv_start_xvfb sets its own
xrandr --setmonitor L 640/169x720/190+0+0 screen >/dev/null &&
  xrandr --setmonitor R 640/169x720/190+640+0 none >/dev/null || fail "xrandr --setmonitor"

mkdir -p "$home/run"
cycle=0:00:00
[ "$scenario" = cycle ] && cycle=0:00:04
cat >"$home/.xscreensaver" <<EOF
timeout:	0:30:00
cycle:		$cycle
lock:		False
fade:		False
unfade:		False
splash:		False
mode:		one
selected:	0
programs:	GL: lumivane --root \\n
EOF
chown -R "$user" "$home"
chmod 700 "$home/run"
as_user() {
  ${test_root:+chroot "$test_root"} runuser -u "$user" -- env -i HOME="$home" DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$home/run" PATH="$hacks:/usr/bin:/bin" LIBGL_ALWAYS_SOFTWARE=1 "$@"
}
as_user xscreensaver --no-splash --verbose --log "$log" >/dev/null 2>&1 &
daemon_pid=$!
poll 20 as_user xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon does not answer"

copies() { ours | wc -l; }
copies_are() { [ "$(copies)" -eq "$1" ]; }
# matches <shot> <x>: the monitor at x shows the effect, judged at its own size.
matches() {
  convert "$1" -crop "640x720+$2+0" +repage "$1.$2.png" &&
    "$match" "$1.$2.png" --region 160 240 320 240 >"$1.$2.txt" 2>&1
}
both_match() {
  import -window root "$work/shot.png" 2>/dev/null && matches "$work/shot.png" 0 && matches "$work/shot.png" 640
}

as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
poll 60 copies_are 2 || fail "$(copies) copies of the hack, 2 expected"

if [ "$scenario" = cycle ]; then
  sleep 30  # about seven cycles on each monitor
  # Deactivate between cycles, once every copy stopped so far has been reaped and logged: the
  # daemon's drawing process exits at deactivation without logging the ends still pending.
  reaped() {
    [ "$(grep -c 'killing pid [0-9]* (lumivane)' "$log")" -eq "$(grep -c '(lumivane) exited' "$log")" ]
  }
  poll 10 reaped || fail "copies stopped by the daemon were not reaped"
  t0=$(date +%s%N)
  as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate"
  poll 10 copies_are 0 || fail "$(copies) copies still running after deactivation"
  echo "deactivated: no copy left after $((($(date +%s%N) - t0) / 1000000)) ms"
  sleep 1  # the daemon logs the last ends as it reaps them
  forked=$(grep -c 'forked "lumivane --root"' "$log")
  killed=$(grep -c 'killing pid [0-9]* (lumivane)' "$log")  # each a SIGTERM
  normal=$(grep -c '(lumivane) exited normally with SIGTERM' "$log")
  ended=$(grep -c '(lumivane) exited' "$log")
  abnormal=$(grep -ci 'abnormally\|crashed' "$log")
  echo "daemon log: $forked starts of the hack, $killed stopped by SIGTERM; $ended ends logged," \
    "$normal of them \"exited normally with SIGTERM\", $abnormal abnormal"
  grep '(lumivane) exited' "$log" | sed 's/.*(lumivane) /  /' | sort | uniq -c
  [ "$forked" -ge 8 ] || fail "only $forked starts: the daemon did not cycle"
  [ "$abnormal" -eq 0 ] || fail "abnormal exits: $(grep -i 'abnormally\|crashed' "$log" | head -3)"
  [ "$killed" -eq "$forked" ] || fail "$forked starts but $killed stops: a copy ended by itself"
  # The two copies stopped at deactivation end after the daemon's drawing process has gone.
  [ "$normal" -eq "$ended" ] && [ "$ended" -ge $((forked - 2)) ] ||
    fail "$ended ends logged for $forked starts, $normal of them by SIGTERM"
  as_user xscreensaver-command -exit >/dev/null 2>&1
  echo "PASS"
  exit 0
fi
poll 90 both_match || fail "the monitors do not both show the effect: $(cat "$work"/shot.png.*.txt 2>/dev/null)"
echo "copies: $(copies)"
for x in 0 640; do echo "monitor at x=$x: $(cat "$work/shot.png.$x.txt")"; done

# Our own windows all sit inside the daemon's.
toplevel=$(xwininfo -root -children | grep -c '"Lumivane 3D Screensaver"')
[ "$toplevel" -eq 0 ] || fail "$toplevel top-level window(s) of the saver"

# The settings dialog's preview beside the blanked screen: a third copy, in its own window.
preview_saver=("$hack")
[ -n "$test_root" ] && preview_saver=(/usr/sbin/chroot "$test_root" "$hacks/lumivane")
"$(dirname "$match")/../preview_host/lumivane-preview-host" --size 200x150 --window-id -- \
  "${preview_saver[@]}" >"$work/host.out" 2>&1 &
host_pid=$!
poll 30 grep -q '^saver ' "$work/host.out" || fail "the preview host did not start the saver"
sleep 3
grep -q 'saver exited' "$work/host.out" && fail "the preview copy ended beside the blanked screen: $(cat "$work/host.out")"
[ "$(copies)" -eq 2 ] || fail "the daemon's copies changed when the preview started"
kill "$host_pid" 2>/dev/null
wait "$host_pid" 2>/dev/null
host_pid=""
echo "a preview copy (--window-id) runs beside the two monitors' copies"

forked=$(grep -c 'forked "lumivane --root"' "$log")
abnormal=$(grep -ci 'abnormally\|crashed' "$log")
echo "daemon log: $forked starts of the hack, $abnormal abnormal exits"
[ "$forked" -eq 2 ] || fail "the daemon started the hack $forked times, 2 expected"
[ "$abnormal" -eq 0 ] || fail "abnormal exits: $(grep -i 'abnormally\|crashed' "$log" | head -3)"

t0=$(date +%s%N)
as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate"
poll 10 copies_are 0 || fail "$(copies) copies still running after deactivation"
echo "deactivated: no copy left after $((($(date +%s%N) - t0) / 1000000)) ms"
as_user xscreensaver-command -exit >/dev/null 2>&1
echo "PASS"
