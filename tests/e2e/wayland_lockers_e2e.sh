#!/usr/bin/env bash
# swaylock against the saver on real Wayland compositors that have no session lock (sway 1.7
# and phoc: swaylock holds the input inhibitor and puts overlay surfaces up). The saver finds
# it by signs alone and never takes the inhibitor, so swaylock is never refused.
#   wayland_lockers_e2e.sh LAYOUT SAVER POINTER STALL_SHIM
# LAYOUT: sway1, sway2, sway3 (headless sway with that many outputs, a keyboard on the seat),
# sway2-pointer (a pointer too), phoc2, or sway-nokeyboard. Each try of each order on one
# compositor, LV_SWAYLOCK_TRIES times (default 3; the figures in the notes come from 40):
#   saver first   swaylock over a saver that has drawn: swaylock is not refused, the saver
#                 ends with 0 within 500 ms of swaylock's start, swaylock's colour covers
#                 every output;
#   race          swaylock 0-400 ms after the saver's start: swaylock is not refused, the
#                 saver is gone within 1.5 s, the lock's colour covers every output;
#   locker first  a saver started under swaylock says one line, ends with 0 and never swaps a
#                 buffer (a shim stops the first swap for good).
# sway-nokeyboard: swaylock over a saver while the seat has no keyboard (the compositor tells
# no client anything then): once a keyboard comes, the saver ends and the lock shows.
# With LV_COMPOSITOR_ROOT set (trixie_e2e.sh), sway, labwc and swaylock come from that root
# and run as the test user: sway 1.10 and labwc lock with ext-session-lock-v1 (layouts sway2,
# labwc1, and sway2-nokeyboard, where the withheld frames alone tell, in every order).
# connections: the saver's connect() calls to the compositor over 6 s on sway with two outputs
# and a third plugged in meanwhile, under strace: one (at most two are allowed).
# Prints one line of figures per order: refusals, survivors, times from swaylock's start.
set -u
layout=$1 saver=$2 pointer=$3 shim=$4
tries=${LV_SWAYLOCK_TRIES:-3}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/sway_lib.sh"

lv_wayland_case
fail() {
  echo "FAIL ($layout): $*"
  for f in "$work"/*.err "$work"/swaylock*.log; do [ -s "$f" ] && { echo "--- $f"; grep -v 'Plane001' "$f" | tail -5; }; done
  [ -n "${LV_WAYLAND_DIR:-}" ] && for f in "$LV_WAYLAND_DIR"/*.log; do
    [ -s "$f" ] && { echo "--- $f"; grep -v -e DRM -e Xwayland -e drm "$f" | tail -5; }
  done
  exit 1
}

lock_colour=112233
outputs=()
start_compositor() {
  case "$layout" in
    sway1 | sway-nokeyboard | labwc1) outputs=(HEADLESS-1) ;;
    sway2 | sway2-pointer | sway2-nokeyboard | phoc2 | connections) outputs=(HEADLESS-1 HEADLESS-2) ;;
    sway3) outputs=(HEADLESS-1 HEADLESS-2 HEADLESS-3) ;;
    *) fail "no layout '$layout'" ;;
  esac
  if [ "$layout" = phoc2 ]; then
    lv_phoc_start || fail "no phoc"
    # phoc has no seat until an input device comes.
    "$pointer" --hold 1000 move 10 10 >/dev/null || fail "pointer move"
  elif [ "$layout" = labwc1 ]; then
    lv_labwc_start || fail "no labwc"
  else
    local lines=() i
    for i in "${!outputs[@]}"; do lines+=("output ${outputs[$i]} mode 480x360 position $((i * 480)) 0"); done
    lv_sway_start "${#outputs[@]}" "${lines[@]}" || fail "no sway"
  fi
  if [[ "$layout" != *nokeyboard ]]; then
    # A keyboard on the seat for the whole run: wtype keeps its virtual keyboard while it
    # waits, and is killed before it types.
    wtype -s 3600000 q 2>/dev/null &
    keyboard=$!
    pids+=("$keyboard")
  fi
  if [ "$layout" = sway2-pointer ]; then
    "$pointer" --hold 3600000 move 200 200 >/dev/null &
    pids+=($!)
  fi
  sleep 0.7
}

# lock_shown: swaylock's colour over nine tenths of every output.
lock_shown() {
  local o size
  for o in "${outputs[@]}"; do
    grim -o "$o" "$work/lock.png" 2>/dev/null || return 1
    size=$(identify -format '%[fx:w*h]' "$work/lock.png")
    [ "$(lv_colour_pixels "$work/lock.png" "#$lock_colour")" -gt $((size * 9 / 10)) ] || return 1
  done
}
# drawn: the first output shows anything but a flat colour.
drawn() {
  grim -o "${outputs[0]}" "$work/drawn.png" 2>/dev/null &&
    [ "$(convert "$work/drawn.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}
start_swaylock() {
  # This machine's swaylock, or the root's as the test user.
  local locker=(swaylock)
  if [ -n "${LV_COMPOSITOR_ROOT:-}" ]; then
    locker=(chroot "$LV_COMPOSITOR_ROOT" setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups
      env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY"
      swaylock)
  fi
  swaylock_started=$(date +%s%N)
  "${locker[@]}" -c "$lock_colour" >"$work/swaylock.log" 2>&1 &
  swaylock_pid=$!
  pids+=("$swaylock_pid")
}
# stop_swaylock: false when it had already ended (refused: "is another lockscreen running?").
# SIGUSR1 unlocks: a session lock outlives a locker killed any other way.
stop_swaylock() {
  local alive=0
  kill -0 "$swaylock_pid" 2>/dev/null && alive=1
  kill -USR1 "$swaylock_pid" 2>/dev/null
  poll 2 eval '! kill -0 "$swaylock_pid" 2>/dev/null' || kill "$swaylock_pid" 2>/dev/null
  wait "$swaylock_pid" 2>/dev/null
  # The lock goes with swaylock: the next try starts on an open session.
  poll 3 lock_gone
  sleep 0.3
  [ "$alive" = 1 ]
}
# lock_gone: swaylock's colour is on no output.
lock_gone() {
  local o size
  for o in "${outputs[@]}"; do
    grim -o "$o" "$work/gone.png" 2>/dev/null || return 1
    size=$(identify -format '%[fx:w*h]' "$work/gone.png")
    [ "$(lv_colour_pixels "$work/gone.png" "#$lock_colour")" -lt $((size / 10)) ] || return 1
  done
}
saver_gone() { test -s "$work/$1.status"; }
ms_since() { echo $((($(cat "$work/$1.ended") - $2) / 1000000)); }
# stats LIST...: min, median and max of numbers.
stats() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { printf "%d-%d ms (median %d)", a[1], a[NR], a[int((NR + 1) / 2)] }'; }

saver_first() {
  local i refused=0 times=()
  for i in $(seq 1 "$tries"); do
    lv_launch_recorded "$work" "first$i" "$saver" --wayland || fail "no start"
    pids+=("$LV_RECORDER" "$started")
    poll 20 drawn || fail "saver first, try $i: no picture"
    start_swaylock
    poll 5 saver_gone "first$i" || fail "saver first, try $i: the saver still runs over swaylock"
    [ "$(cat "$work/first$i.status")" = "code 0" ] || fail "saver first, try $i: ended by $(cat "$work/first$i.status")"
    grep -Eq "(as a screen locker does|under a screen lock): the saver steps aside" "$work/first$i.err" ||
      fail "saver first, try $i: no line why"
    times+=("$(ms_since "first$i" "$swaylock_started")")
    [ "${times[-1]}" -le 500 ] || fail "saver first, try $i: ended ${times[-1]} ms after swaylock's start"
    poll 5 lock_shown || fail "saver first, try $i: swaylock's colour is not over every output"
    stop_swaylock || refused=$((refused + 1))
  done
  [ "$refused" -eq 0 ] || fail "saver first: swaylock refused $refused of $tries times: $(tail -1 "$work/swaylock.log")"
  echo "$layout, saver first: swaylock refused 0 of $tries; the saver ended $(stats "${times[@]}") after swaylock's start"
}

race() {
  local i refused=0 survivors=0 delays=()
  for i in $(seq 1 "$tries"); do
    local delay=$(((i - 1) * 400 / (tries > 1 ? tries - 1 : 1)))
    delays+=("$delay")
    lv_launch_recorded "$work" "race$i" "$saver" --wayland || fail "no start"
    pids+=("$LV_RECORDER" "$started")
    sleep "$(printf '0.%03d' "$delay")"
    start_swaylock
    poll 3 saver_gone "race$i" || survivors=$((survivors + 1))
    [ ! -s "$work/race$i.status" ] || [ "$(cat "$work/race$i.status")" = "code 0" ] ||
      fail "race, try $i: the saver ended by $(cat "$work/race$i.status")"
    kill -0 "$swaylock_pid" 2>/dev/null || refused=$((refused + 1))
    if [ -s "$work/race$i.status" ]; then poll 5 lock_shown || fail "race, try $i ($delay ms): the lock is not shown"; fi
    kill -9 "$started" 2>/dev/null
    stop_swaylock
  done
  [ "$refused" -eq 0 ] || fail "race: swaylock refused $refused of $tries times: $(tail -1 "$work/swaylock.log")"
  [ "$survivors" -eq 0 ] || fail "race: the saver outlived swaylock's start $survivors of $tries times"
  echo "$layout, swaylock 0-400 ms after the saver: refused 0 of $tries, the saver outlived it 0 of $tries times"
}

locker_first() {
  local i took=()
  for i in $(seq 1 "$tries"); do
    start_swaylock
    poll 10 lock_shown || fail "locker first, try $i: swaylock's colour is not shown"
    local launched=$(date +%s%N)
    lv_launch_recorded "$work" "under$i" env LD_PRELOAD="$shim" LV_STALL_AFTER=0 "$saver" --wayland || fail "no start"
    pids+=("$LV_RECORDER" "$started")
    poll 5 saver_gone "under$i" || fail "locker first, try $i: the saver still runs (or is stuck in a swap)"
    [ "$(cat "$work/under$i.status")" = "code 0" ] || fail "locker first, try $i: ended by $(cat "$work/under$i.status")"
    grep -Eq "(a screen locker holds the session's input|as under a screen lock): the saver does not start" \
      "$work/under$i.err" ||
      fail "locker first, try $i: no line why: $(cat "$work/under$i.err")"
    took+=("$(ms_since "under$i" "$launched")")
    lock_shown || fail "locker first, try $i: swaylock's colour is gone"
    stop_swaylock || fail "locker first, try $i: swaylock gave up"
  done
  echo "$layout, swaylock first: the saver drew no frame and ended $(stats "${took[@]}") after its start, $tries of $tries"
}

[ -f "$shim" ] || fail "no stall shim at '$shim'"
start_compositor
case "$layout" in
  connections)
    strace -f -e trace=connect -o "$work/strace" timeout -s INT 6 "$saver" --wayland >/dev/null 2>"$work/traced.err" &
    traced=$!
    pids+=("$traced")
    sleep 3
    swaymsg create_output >/dev/null || fail "no output plugged in"
    wait "$traced"
    count=$(grep -c "connect(.*$WAYLAND_DISPLAY\"" "$work/strace")
    [ "$count" -ge 1 ] && [ "$count" -le 2 ] || fail "$count connections to the compositor in 6 s"
    grep -q 'steps aside\|does not start' "$work/traced.err" && fail "the traced saver stepped aside: $(cat "$work/traced.err")"
    echo "sway, two outputs and a third plugged in: $count connection(s) to the compositor in 6 s"
    ;;
  sway-nokeyboard)
    lv_launch_recorded "$work" bare "$saver" --wayland || fail "no start"
    pids+=("$LV_RECORDER" "$started")
    poll 20 drawn || fail "no picture"
    start_swaylock
    sleep 1.5
    kill -0 "$swaylock_pid" 2>/dev/null || fail "swaylock gave up: $(tail -1 "$work/swaylock.log")"
    # No device, no sign: sway tells no client that swaylock took the input.
    saver_gone bare && echo "with no keyboard the saver ended by itself" ||
      echo "with no keyboard the saver still draws 1.5 s after swaylock's start (no sign from the compositor)"
    t0=$(date +%s%N)
    wtype -s 3600000 q 2>/dev/null &
    pids+=($!)
    poll 5 saver_gone bare || fail "a keyboard came, and the saver still runs over swaylock"
    [ "$(cat "$work/bare.status")" = "code 0" ] || fail "ended by $(cat "$work/bare.status")"
    poll 5 lock_shown || fail "swaylock's colour is not shown once the keyboard came"
    stop_swaylock || fail "swaylock gave up"
    echo "sway, no keyboard: a keyboard came, the saver ended $(ms_since bare "$t0") ms later, the lock shows"
    ;;
  *)
    saver_first
    race
    locker_first
    ;;
esac
