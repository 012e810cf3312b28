#!/usr/bin/env bash
# Processor time per frame of the saver on Wayland (headless sway) against X11 (Xvfb), both at
# 1280x720, then the frame rate on 30, 60 and 144 Hz outputs (sway's headless outputs tick
# on a whole-millisecond timer: 144 Hz comes out near 160). Root: sway runs as the tests'
# unprivileged user. Prints figures, never fails on time.
#   tools/bench_wayland/bench_wayland.sh build/linux/tools/bench_wayland/bench_wayland [ROUNDS] [SECONDS]
set -euo pipefail
bench=$1 rounds=${2:-5} seconds=${3:-4}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../tests/support/e2e_lib.sh"
. "$here/../../tests/support/sway_lib.sh"
xserver=""
trap 'lv_compositors_stop; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null; true' EXIT
lv_own_xvfb 241 280 1280x720x24 || { echo "no Xvfb" >&2; exit 1; }
xserver=$LV_OWN_XVFB
lv_sway_start 1 "output HEADLESS-1 mode 1280x720@60Hz"
echo "== 1280x720: Wayland against X11"
"$bench" --x-server "$xserver" --compositor "$LV_SWAY_PID" --rounds "$rounds" --seconds "$seconds"
for rate in 30 60 144; do
  swaymsg -q output HEADLESS-1 mode "320x240@${rate}Hz"
  sleep 0.5
  echo "== a 320x240 output at $rate Hz"
  "$bench" --compositor "$LV_SWAY_PID" --only wayland --rounds 1 --seconds "$seconds"
done
