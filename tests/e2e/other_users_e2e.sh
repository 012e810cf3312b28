#!/usr/bin/env bash
# Another user on the machine (nobody) against the saver and the idle watcher of this one (root):
#   other_users_e2e.sh SCENARIO SAVER LOGIND
# SAVER is lumivane, LOGIND lumivane-logind-standin. Scenarios:
#   guards  nobody holds, in the abstract socket namespace that every user shares, each name a
#           one-copy guard could be computed as (the runtime folder's, the user's, the Wayland
#           compositor's socket by device and inode), made the temporary folder's lumivane-UID
#           and the lock files in it, and, between runs, takes every abstract name the running
#           saver was seen holding in /proc/net/unix and tries to open its lock files. On Xvfb
#           and on headless sway the saver starts each time and shows the effect; a second copy
#           of the user's own ends with 0 after the one line saying why; with no runtime folder
#           and nobody's temporary folder, the saver runs unguarded.
#   logind  a system bus with Debian's own policy (a bus daemon of this run's own, its config
#           the system one's), logind's stand-in owning org.freedesktop.login1: nobody sends
#           logind's Lock and PrepareForSleep(true), addressed to every connection on the bus
#           and broadcast, and the saver keeps running; the stand-in's own broadcast of each
#           still ends it with 0 and its one line. nobody's PropertiesChanged that says logind
#           blocks idle, addressed to the watcher, does not keep its saver from starting.
# Needs root, to act as another user; skipped with a reason without.
set -u
scenario=$1 saver=$2 logind=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/sway_lib.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: needs root, to act as another user (nobody)"
  exit 77
fi
work=$(mktemp -d)
chmod 755 "$work"
export XDG_RUNTIME_DIR=$work TMPDIR=$work/tmp LIBGL_ALWAYS_SOFTWARE=1
mkdir -m 1777 "$work/tmp"
pids=()
trap lv_end_run EXIT
fail() {
  echo "FAIL ($scenario): $*"
  for f in "$work"/*.err "$work"/*.out; do [ -s "$f" ] && { echo "--- $f"; grep -v 'Plane001' "$f" | head -10; }; done
  exit 1
}
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
guard=K_OPENGL_SCREENSAVER

# launch NAME ARGS...: the saver in the background ($started).
launch() {
  lv_launch_recorded "$work" "$1" "$saver" "${@:2}" || fail "$1: did not start"
  pids+=("$LV_RECORDER" "$started")
}
x_drawn() { import -window root "$work/x.png" 2>/dev/null && [ "$(lv_bright "$work/x.png" 640 480 0 0)" -gt 500 ]; }
# drawn OUTPUT: the Wayland output shows anything but the empty desktop's flat grey.
drawn() {
  grim -o "$1" "$work/drawn.png" 2>/dev/null &&
    [ "$(convert "$work/drawn.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}
ended() { [ -s "$work/$1.status" ]; }
# stop NAME: ends a running saver by SIGTERM and waits for it.
stop() {
  kill -TERM "$started" 2>/dev/null
  poll 5 ended "$1" || fail "$1: SIGTERM did not end it"
}
# refused NAME LINE: NAME ended with 0 at once, its standard error the one line LINE.
refused() {
  poll 10 ended "$1" || fail "$1: a second copy still runs"
  [ "$(cat "$work/$1.status")" = "code 0" ] || fail "$1: ended with $(cat "$work/$1.status")"
  [ "$(grep -vc Plane001 "$work/$1.err")" = 1 ] && grep -qxF "$2" "$work/$1.err" ||
    fail "$1: not the one line '$2': $(cat "$work/$1.err")"
}

# squat NAME...: nobody holds these abstract socket names (more calls add more holders).
squat() {
  local ready=$work/squat.$RANDOM
  mkfifo -m 666 "$ready"
  # (setpriv itself in the background, so that $! is the holder's own process)
  setpriv --reuid=nobody --regid=nogroup --clear-groups perl -MSocket -e 'my $ready = shift; my @held;
    for my $name (@ARGV) {
      socket(my $s, AF_UNIX, SOCK_STREAM, 0) or die;
      if (bind($s, pack_sockaddr_un("\0$name"))) { listen($s, 5); push @held, $s } }
    open(my $f, ">", $ready) or die; print $f scalar(@held), "\n"; close $f; sleep 600' "$ready" "$@" \
    2>>"$work/squat.log" &
  pids+=("$!")
  read -r -t 5 held <"$ready" || fail "nobody holds nothing: $(cat "$work/squat.log")"
  echo "nobody holds $held of ${#} abstract names"
}
# fd_links PID: where PID's open descriptors lead, one a line.
fd_links() {
  local fd
  for fd in "/proc/$1/fd"/*; do readlink "$fd" 2>/dev/null; done
}
# held_names PID: the abstract socket names PID holds, one a line, as /proc/net/unix shows them.
held_names() {
  local inodes
  inodes=$(fd_links "$1" | sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p' | tr '\n' ' ')
  [ -n "$inodes" ] || return 0
  awk -v want="$inodes" 'BEGIN { n = split(want, w, " "); for (i = 1; i <= n; i++) ours[w[i]] = 1 }
    ($7 in ours) && $8 ~ /^@/ {
      name = $0
      for (i = 0; i < 7; i++) sub(/^ *[^ ]+ +/, "", name)
      print substr(name, 2) }' /proc/net/unix
}
# lock_files PID: the lock files PID has open.
lock_files() { fd_links "$1" | grep '\.lock$'; }
# between NAME: what nobody does with a running saver's names and files before the next run.
between() {
  local names files f
  mapfile -t names < <(held_names "$started")
  mapfile -t files < <(lock_files "$started")
  echo "$1 holds ${#names[@]} abstract names${names:+ (${names[*]})} and ${#files[@]} lock files"
  for f in "${files[@]}"; do
    as_nobody flock -n "$f" true 2>/dev/null && fail "nobody could lock $f"
  done
  [ "${#names[@]}" = 0 ] || { stop "$1"; squat "${names[@]}"; }
}

case $scenario in
  guards)
    lv_own_xvfb 270 289 640x480x24 || fail "no Xvfb"
    xsetroot -solid black
    n=${DISPLAY#:}
    # The temporary folder of a run without a runtime folder, made by nobody first, with the
    # files a guard there would be.
    as_nobody mkdir -m 777 "$work/tmp/lumivane-0" || fail "nobody could not make the folder"
    for f in "lumivane-$guard.lock" "lumivane-${work//\//_}_$guard.lock"; do
      as_nobody touch "$work/tmp/lumivane-0/$f"
    done
    as_nobody touch "$XDG_RUNTIME_DIR/lumivane-squat" 2>/dev/null && fail "nobody can write to the runtime folder"
    squat "lumivane:$work:$guard" "lumivane:uid0:$guard" "lumivane:$work/:$guard" \
      "lumivane:$work:$guard@:$n#0x0" "lumivane:idle-watcher@x11 unknown"
    for run in first again; do
      launch "x11-$run"
      poll 30 x_drawn || fail "x11-$run: the saver shows no effect beside nobody's names"
      echo "x11-$run: the saver shows the effect"
      if [ "$run" = first ]; then
        launch x11-second
        refused x11-second "lumivane: another full-screen Lumivane saver already runs on this display: this one ends"
        echo "a second copy of the user's own: one line, code 0"
        started=$(cat "$work/x11-first.pid")
      fi
      between "x11-$run"
      ended "x11-$run" || stop "x11-$run"
    done
    # No runtime folder, the temporary one nobody's: no guard at all, rather than nobody's.
    XDG_RUNTIME_DIR='' launch x11-unguarded
    poll 30 x_drawn || fail "without a folder of the user's own, the saver shows no effect"
    stop x11-unguarded
    echo "no runtime folder, the temporary one nobody's: the saver runs unguarded"

    # Wayland: sway (as its own user) and the saver's guard by the socket's device and inode.
    TMPDIR=$work/own
    mkdir -m 1777 "$work/own"
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" || fail "no sway"
    socket=$(stat -c '%d:%i' "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY")
    squat "lumivane:$guard@wayland saver socket $socket" "lumivane:$guard@wayland wallpaper socket $socket" \
      "lumivane:$XDG_RUNTIME_DIR:$guard"
    for run in first again; do
      launch "wayland-$run" --wayland
      poll 30 drawn HEADLESS-1 || fail "wayland-$run: the saver shows nothing beside nobody's names"
      echo "wayland-$run: the saver draws"
      if [ "$run" = first ]; then
        launch wayland-second --wayland
        refused wayland-second "lumivane: another Lumivane saver already runs on this Wayland compositor: this one ends"
        echo "a second Wayland copy of the user's own: one line, code 0"
        started=$(cat "$work/wayland-first.pid")
      fi
      between "wayland-$run"
      ended "wayland-$run" || stop "wayland-$run"
    done
    pass "nobody's names and files stop no saver of this user's, on X11 or Wayland"
    ;;
  logind)
    [ -x "$logind" ] || fail "no logind stand-in at '$logind'"
    lv_own_xvfb 270 289 640x480x24 || fail "no Xvfb"
    xsetroot -solid black
    # Debian's system bus policy, on a socket of this run's own.
    printf '%s\n' '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"' \
      ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">' \
      '<busconfig><include>/usr/share/dbus-1/system.conf</include></busconfig>' >"$work/system.conf"
    dbus-daemon --config-file="$work/system.conf" --address="unix:path=$work/system_bus_socket" --nofork \
      --nopidfile --nosyslog --print-address=3 3>"$work/bus.address" 2>"$work/bus.log" &
    pids+=("$!")
    poll 5 test -s "$work/bus.address" || fail "no system bus: $(cat "$work/bus.log")"
    export DBUS_SYSTEM_BUS_ADDRESS
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/bus.address")
    exec 5> >(exec "$logind" >"$work/logind.out" 2>&1)
    poll 5 grep -q ready "$work/logind.out" || fail "the logind stand-in did not start"
    session=/org/freedesktop/login1/session/lumivane_test
    as_nobody dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.RequestName string:org.freedesktop.login1 uint32:0 >/dev/null 2>&1 &&
      fail "nobody may own logind's name on this bus"
    # nobody's signals: logind's, addressed to every connection on the bus, and broadcast.
    impostor() {
      local name
      for name in $(as_nobody dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
        as_nobody dbus-send --system --type=signal --dest="$name" /org/freedesktop/login1 \
          org.freedesktop.login1.Manager.PrepareForSleep boolean:true || fail "nobody could not send"
        as_nobody dbus-send --system --type=signal --dest="$name" "$session" org.freedesktop.login1.Session.Lock
        "$@" "$name"
      done
      as_nobody dbus-send --system --type=signal /org/freedesktop/login1 org.freedesktop.login1.Manager.PrepareForSleep \
        boolean:true
      as_nobody dbus-send --system --type=signal "$session" org.freedesktop.login1.Session.Lock
    }
    for signal in sleep lock; do
      launch "$signal"
      poll 30 x_drawn || fail "$signal: the saver shows no effect"
      impostor true
      sleep 1.5
      ended "$signal" && fail "nobody's signals ended the saver: $(cat "$work/$signal.err")"
      x_drawn || fail "the saver shows no effect after nobody's signals"
      echo "nobody's Lock and PrepareForSleep, addressed and broadcast: the saver runs on"
      t0=$(date +%s%N)
      echo "$signal" >&5
      poll 5 ended "$signal" || fail "the stand-in's '$signal' did not end the saver"
      [ "$(cat "$work/$signal.status")" = "code 0" ] || fail "'$signal' ended it with $(cat "$work/$signal.status")"
      case $signal in
        lock) why="the session is locking: the saver steps aside" ;;
        sleep) why="the system is going to sleep: the saver steps aside" ;;
      esac
      [ "$(grep -vc Plane001 "$work/$signal.err")" = 1 ] && grep -qxF "lumivane: $why" "$work/$signal.err" ||
        fail "not the one line saying why: $(cat "$work/$signal.err")"
      echo "logind's own '$signal': code 0 after $((($(cat "$work/$signal.ended") - t0) / 1000000)) ms"
    done
    # The watcher: nobody's word that logind blocks idle holds no saver back.
    blocks_idle() {
      as_nobody gdbus emit --system --dest "$1" --object-path /org/freedesktop/login1 \
        --signal org.freedesktop.DBus.Properties.PropertiesChanged "'org.freedesktop.login1.Manager'" \
        "{'BlockInhibited': <'idle'>}" "@as []" >/dev/null || fail "nobody could not send PropertiesChanged"
    }
    xdotool key shift
    lv_launch_recorded "$work" watcher env -u DBUS_SESSION_BUS_ADDRESS "$saver" --idle 3 --delay 100000 ||
      fail "the watcher did not start"
    pids+=("$LV_RECORDER" "$started")
    watcher=$started
    poll 10 grep -q 'lumivane: watching' "$work/watcher.err" || fail "no 'watching' line"
    impostor blocks_idle
    # The idle time counts from a key after nobody's word has come.
    xdotool key shift
    idle_from=$(date +%s%N)
    saver_of() { pgrep -P "$watcher" -x lumivane >/dev/null; }
    poll 8 saver_of || fail "no saver within 8 s of nobody's PropertiesChanged (idle time 3 s)"
    poll 30 x_drawn || fail "the watcher's saver shows no effect"
    echo "the watcher's saver came $((($(date +%s%N) - idle_from) / 1000000)) ms after nobody's signals"
    pass "only logind's own broadcasts end the saver or hold it back"
    ;;
  *) fail "no scenario '$scenario'" ;;
esac
