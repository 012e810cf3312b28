#!/usr/bin/env bash
# GNOME Shell 43's own lock always wins over the full-screen saver, on X11 (an Xvfb of its own)
# and on Wayland (headless, the saver drawing through its Xwayland).
#   gnome_e2e.sh SAVER X_DESK LOGIND_STANDIN SESSION_MANAGER_STANDIN OUT_DIR [x11|wayland]
# The real gnome-shell runs as the unprivileged user lumivane-lock, with its lock enabled and
# lock-delay 0 (GNOME's defaults, in memory). Faked, because GNOME will not lock without them
# and this machine has none: gdm (only its Version, on a private system bus; GNOME Shell makes
# no lock screen without it), logind (the session's Lock, Unlock and LockedHint, and
# PrepareForSleep, on the same bus) and gnome-session's presence (which says "idle" when told).
# Each round: the saver runs, GNOME locks by one path, the saver ends with 0 and its line,
# GNOME's shield is up and holds the keyboard; logind's Unlock then unlocks, and no saver is
# left. Paths: org.gnome.ScreenSaver.Lock (Super+L's route), logind's Lock and
# PrepareForSleep, GNOME's idle lock. Then: a saver started under the lock does not start, and
# the idle watcher starts none while it is locked.
# On Wayland GNOME needs no grab to lock (the compositor owns the input), so what is checked
# there is that the saver ends, not who holds the keyboard, and the saver's picture is seen as
# its window standing on Xwayland (the headless compositor lends no screenshot to others).
# LV_GNOME_ROUNDS (3) rounds for each path.
set -u
saver=$1 desk=$2 logind_tool=$3 sm_tool=$4
session=${6:-x11}
out=$5/gnome-$session
rounds=${LV_GNOME_ROUNDS:-3}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
mkdir -p "$out"
rm -rf "${out:?}"/*
chmod 755 "$out"
user=lumivane-lock
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  exec 7>&- 8>&-  # the stand-ins end at the end of their input
  [ -n "${shell_pid:-}" ] && kill "$shell_pid" 2>/dev/null
  [ -n "${bus_pids:-}" ] && kill $bus_pids 2>/dev/null
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "${LV_OWN_XVFB:-}" ] && kill "$LV_OWN_XVFB" 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL (gnome, $session): $*"
  for f in "$out"/*.err "$out"/home/*.log "$out"/home/*.out; do [ -s "$f" ] && { echo "--- $f"; tail -8 "$f"; }; done
  exit 1
}
[ "$(id -u)" = 0 ] || fail "needs root (the desktop's user)"
command -v gnome-shell >/dev/null || fail "gnome-shell is not installed (scripts/setup installs it)"
lv_make_locker_user "$user" || fail "cannot make the user $user"
# GNOME Shell uses logind only where systemd keeps its seats (it looks for this directory).
[ -d /run/systemd/seats ] || fail "no /run/systemd/seats: GNOME Shell would not use logind"

[ "$session" = x11 ] && { lv_own_xvfb 150 189 640x480x24 || fail "no Xvfb"; }
home=$out/home
run=$home/run
mkdir -p "$run"
chown -R "$user" "$home"
chmod 700 "$run"
user_env=(runuser -u "$user" -- env -i HOME="$home" DISPLAY="${DISPLAY:-}" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$run"
  XDG_SESSION_ID=lumivane_test XDG_SESSION_TYPE="$session" XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=memory
  DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$run/system_bus"
  LIBGL_ALWAYS_SOFTWARE=1)
as_user() { "${user_env[@]}" "$@"; }
bus_pids=$(for b in system_bus bus; do
  as_user dbus-daemon --session --fork --print-pid=1 --address="unix:path=$run/$b"
done | tr '\n' ' ')
[ -S "$run/bus" ] && [ -S "$run/system_bus" ] || fail "no private buses"
mkfifo "$home/logind.in" "$home/presence.in"
# The fifos stay open for writing here, so that the stand-ins keep reading.
as_user "$logind_tool" --gdm <"$home/logind.in" >"$home/logind.out" 2>&1 &
pids+=($!)
exec 7>"$home/logind.in"
as_user "$sm_tool" --presence <"$home/presence.in" >"$home/sm.out" 2>&1 &
pids+=($!)
exec 8>"$home/presence.in"
poll 10 grep -q ready "$home/logind.out" || fail "the logind stand-in did not start"
poll 10 grep -q ready "$home/sm.out" || fail "the session manager stand-in did not start"
if [ "$session" = x11 ]; then
  as_user gnome-shell --x11 --replace >"$home/shell.log" 2>&1 &
  shell_pid=$!
else
  x_before=$(ls /tmp/.X11-unix)
  as_user gnome-shell --wayland --headless --virtual-monitor 640x480 --wayland-display lv-gnome \
    >"$home/shell.log" 2>&1 &
  shell_pid=$!
  poll 30 test -S "$run/lv-gnome" || fail "GNOME Shell made no Wayland socket"
  # Its Xwayland's display: the socket that came with it, with its own authority file.
  xwayland_display() {
    local s
    for s in $(ls /tmp/.X11-unix); do
      grep -qx "$s" <<<"$x_before" || { echo ":${s#X}"; return 0; }
    done
    return 1
  }
  poll 30 xwayland_display >/dev/null || fail "GNOME Shell made no Xwayland display"
  xauth=$(ls "$run"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
  user_env+=(DISPLAY="$(xwayland_display)" WAYLAND_DISPLAY=lv-gnome XAUTHORITY="$xauth")
fi
shield() { as_user gdbus call --session -d org.gnome.Shell.ScreenShield -o /org/gnome/ScreenSaver -m "org.gnome.ScreenSaver.$1" 2>&1; }
shield_up() { [ "$(shield GetActive)" = "(true,)" ]; }
shield_down() { [ "$(shield GetActive)" = "(false,)" ]; }
poll 60 shield_down || fail "GNOME Shell serves no shield (no lock screen)"
poll 20 grep -q "Registering session with GDM" "$home/shell.log" || true
sleep 2

now_ns() { date +%s%N; }
keyboard_held() { [ "$session" = wayland ] || [ "$(as_user "$desk" keyboard-free 2>/dev/null)" = held ]; }
saver_ended() { [ -s "$out/$started_name.status" ]; }
shot() { import -window root "$out/$1.png" 2>/dev/null; }
if [ "$session" = x11 ]; then
  shows_effect() { shot "$1" && [ "$(lv_bright "$out/$1.png" 640 480 0 0)" -gt 500 ]; }
else
  # Its full-screen window, mapped on Xwayland, after a second of frames.
  shows_effect() {
    as_user xwininfo -root -children 2>/dev/null | grep -q '"Lumivane 3D Screensaver"' && sleep 1 &&
      ! saver_ended
  }
fi
report() { echo "result: $*" | tee -a "$out/results.txt"; }
unlock() {
  echo unlock >&7
  poll 10 shield_down || fail "$1: logind's Unlock did not unlock GNOME"
}

# lock_round PATH N: the saver runs, GNOME locks by PATH.
lock_round() {
  local path=$1 name="$1-$2" t0 ms blocked
  blocked=$(grep -c "Lock was blocked" "$home/shell.log")
  lv_launch_recorded "$out" "$name" "${user_env[@]}" "$saver" /s || fail "$name: the saver did not start"
  pids+=("$LV_RECORDER")
  poll 20 shows_effect "$name-drawn" || fail "$name: the saver shows no effect"
  t0=$(now_ns)
  case "$path" in
    dbus) as_user timeout 20 gdbus call --session -d org.gnome.ScreenSaver -o /org/gnome/ScreenSaver \
            -m org.gnome.ScreenSaver.Lock >"$out/$name.lock" 2>&1 & ;;
    logind-lock) echo lock >&7 ;;
    logind-sleep) echo sleep >&7 ;;
    idle) echo idle >&8 ;;
  esac
  # GNOME's idle lock comes after its 10 s fade.
  poll 20 shield_up || fail "$name: GNOME did not lock (blocked $(($(grep -c "Lock was blocked" "$home/shell.log") - blocked)) times)"
  local locked_ms=$((($(now_ns) - t0) / 1000000))
  poll 2 saver_ended || fail "$name: the saver still runs under GNOME's lock"
  ms=$((($(cat "$out/$name.ended") - t0) / 1000000))
  [ "$(cat "$out/$name.status")" = "code 0" ] || fail "$name: the saver ended with $(cat "$out/$name.status")"
  grep -q "steps aside" "$out/$name.err" || fail "$name: no line saying why the saver ended"
  keyboard_held || fail "$name: GNOME's lock does not hold the keyboard"
  [ "$(grep -c "Lock was blocked" "$home/shell.log")" = "$blocked" ] || fail "$name: GNOME says its lock was blocked"
  report "$name: locked; shield up ${locked_ms} ms after the request; saver $(cat "$out/$name.status") ${ms} ms after it: $(cat "$out/$name.err")"
  [ "$path" = idle ] && echo available >&8
  unlock "$name"
  sleep 0.5
  [ -z "$(lv_copies_of "$user" "$saver")" ] || fail "$name: a saver runs after the unlock"
}

for path in dbus logind-lock logind-sleep; do
  for n in $(seq 1 "$rounds"); do lock_round "$path" "$n"; done
done
for n in $(seq 1 "$rounds"); do lock_round idle "$n"; done

# The README's GNOME recipe, its times scaled down: the idle watcher's saver comes first, then
# GNOME's own idle lock (Screen Blank longer than the saver's delay) locks over it, the saver
# ends, and no saver comes while locked.
lv_launch_recorded "$out" recipe "${user_env[@]}" "$saver" --idle 2 || fail "recipe: the watcher did not start"
pids+=("$LV_RECORDER")
recipe_watcher=$started
two_copies() { [ "$(lv_copies_of "$user" "$saver" | wc -w)" -ge 2 ]; }
poll 20 two_copies || fail "recipe: the watcher started no saver on an idle desktop"
poll 20 shows_effect recipe-drawn || fail "recipe: the watcher's saver shows no effect"
t0=$(now_ns)
echo idle >&8
poll 20 shield_up || fail "recipe: GNOME's idle lock did not lock over the watcher's saver"
locked=$(now_ns)
one_copy() { [ "$(lv_copies_of "$user" "$saver" | wc -w)" -le 1 ]; }
poll 2 one_copy || fail "recipe: the watcher's saver still runs under GNOME's lock"
gone=$(now_ns)
sleep 3
one_copy || fail "recipe: the watcher started a saver under GNOME's lock"
kill -0 "$recipe_watcher" 2>/dev/null || fail "recipe: the watcher ended"
report "recipe (--idle 2, GNOME's idle lock): locked $(((locked - t0) / 1000000)) ms after idle; saver gone $(((gone - locked) / 1000000)) ms after the lock (polled every 0.1 s); none for 3 s under the lock"
echo available >&8
unlock recipe
kill "$recipe_watcher" 2>/dev/null
poll 5 eval '[ -z "$(lv_copies_of "$user" "$saver")" ]' || fail "recipe: copies left after the watcher ended"

# Locked first: the saver does not start, and draws nothing.
shield Lock >/dev/null
poll 10 shield_up || fail "GNOME did not lock"
lv_launch_recorded "$out" locked-first "${user_env[@]}" "$saver" /s || fail "the saver did not start"
pids+=("$LV_RECORDER")
poll 5 saver_ended || fail "locked first: the saver runs under GNOME's lock"
[ "$(cat "$out/locked-first.status")" = "code 0" ] || fail "locked first: it ended with $(cat "$out/locked-first.status")"
grep -q "the desktop has locked the screen: the saver does not start" "$out/locked-first.err" ||
  fail "locked first: no line saying why"
report "locked first: saver $(cat "$out/locked-first.status"): $(cat "$out/locked-first.err")"

# The idle watcher beside the lock: idle, it starts no saver while GNOME is locked.
lv_launch_recorded "$out" watcher "${user_env[@]}" "$saver" --idle 1 || fail "the watcher did not start"
pids+=("$LV_RECORDER")
poll 10 grep -q "lumivane: watching" "$out/watcher.err" || fail "the watcher does not watch"
for _ in $(seq 1 40); do
  # The watcher and its savers are all this program; only the watcher may run.
  [ "$(lv_copies_of "$user" "$saver" | wc -w)" -le 1 ] || fail "the watcher started a saver under GNOME's lock"
  sleep 0.1
done
grep -q "the desktop has locked the screen" "$out/watcher.err" || fail "the watcher says nothing of the lock"
report "--idle 1 under GNOME's lock: no saver in 4 s: $(grep "desktop has locked" "$out/watcher.err" | head -1)"
unlock watcher
pass "GNOME Shell's lock wins over the saver by every path"
