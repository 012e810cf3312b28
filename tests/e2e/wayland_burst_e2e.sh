#!/usr/bin/env bash
# A burst of windows opening under the saver on sway: each new window moves sway's keyboard
# focus, the saver renews its surfaces each time, and none of that may read as a locker's.
#   wayland_burst_e2e.sh OUTPUTS SAVER [BURSTS]
# Each burst (default 2; LV_BURSTS overrides): a fresh headless sway with OUTPUTS outputs and a
# keyboard on the seat, the saver drawn, then 20 windows opening 0.5 s apart; the saver must
# still run afterwards, and a key then ends it with 0. Prints the bursts survived. In the first
# burst a second "/s" on the same compositor ends at once with one line and code 0.
set -u
outputs=$1 saver=$2
bursts=${LV_BURSTS:-${3:-2}}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/sway_lib.sh"

lv_wayland_case
[ -n "${LV_KEEP:-}" ] && trap 'cp "$work/saver.err" "$LV_KEEP" 2>/dev/null; lv_wayland_case_end' EXIT
burst=0
fail() {
  echo "FAIL (sway, $outputs outputs, burst $burst of $bursts): $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; grep -v -e 'Plane001' -e '^\[' "$f" | tail -5; }; done
  exit 1
}
command -v weston-simple-shm >/dev/null || fail "no weston-simple-shm (package weston)"
command -v wtype >/dev/null || fail "no wtype"
export LIBGL_ALWAYS_SOFTWARE=1

# drawn OUTPUT: anything but the empty desktop's flat grey.
drawn() {
  grim -o "$1" "$work/drawn.png" 2>/dev/null &&
    [ "$(convert "$work/drawn.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}
survived=0
renewals=0
for burst in $(seq "$bursts"); do
  lines=()
  for i in $(seq "$outputs"); do lines+=("output HEADLESS-$i mode 480x360 position $(((i - 1) * 480)) 0"); done
  lv_sway_start "$outputs" "${lines[@]}" || fail "no sway"
  # A keyboard on the seat for the whole burst: wtype keeps its virtual keyboard while it waits.
  wtype -s 3600000 q 2>/dev/null &
  keyboard=$!
  pids+=("$keyboard")
  sleep 0.5
  WAYLAND_DEBUG=client lv_launch_recorded "$work" saver "$saver" /s || fail "the saver did not start"
  for i in $(seq "$outputs"); do poll 20 drawn "HEADLESS-$i" || fail "HEADLESS-$i shows nothing"; done
  if [ "$burst" = 1 ]; then
    # A second "/s" on the same compositor (a key binding's repeat) ends at once, alone.
    lv_launch_recorded "$work" second "$saver" /s || fail "the second copy did not start"
    poll 10 test -s "$work/second.status" || fail "a second \"/s\" runs beside the saver"
    [ "$(cat "$work/second.status")" = "code 0" ] && [ "$(grep -vc Plane001 "$work/second.err")" = 1 ] &&
      grep -qxF "lumivane: another Lumivane saver already runs on this Wayland compositor: this one ends" \
        "$work/second.err" || fail "the second \"/s\": $(cat "$work/second.status"): $(head -3 "$work/second.err")"
  fi
  windows=()
  for i in $(seq 20); do
    weston-simple-shm >/dev/null 2>&1 &
    windows+=($!)
    sleep 0.5
    [ -s "$work/saver.status" ] && break
  done
  sleep 1
  kill "${windows[@]}" 2>/dev/null
  wait "${windows[@]}" 2>/dev/null
  [ -s "$work/saver.status" ] &&
    fail "the saver ended during the burst ($(cat "$work/saver.status")): $(grep '^lumivane:' "$work/saver.err")"
  # Each renewal makes a new layer surface per output.
  made=$(grep -c 'zwlr_layer_shell_v1@[0-9]*\.get_layer_surface' "$work/saver.err")
  renewals=$((renewals + made / outputs - 1))
  survived=$((survived + 1))
  kill "$keyboard"
  wtype -s 400 q || fail "wtype"
  poll 5 test -s "$work/saver.status" || fail "a key did not end the saver"
  [ "$(cat "$work/saver.status")" = "code 0" ] || fail "the saver ended with $(cat "$work/saver.status")"
  lv_compositors_stop
done
echo "sway, $outputs outputs: $survived of $bursts bursts of 20 windows survived ($renewals renewals of the surfaces)"
pass "the saver lives through bursts of windows"
