#!/usr/bin/env bash
# The arm64 saver under qemu-user against the native one: processor time per frame of
# "lumivane /s" on the current display, in alternating rounds. Each run counts its frames with
# the swap probe of its own build (bench_startup's, preloaded in the guest for the arm64 one)
# and the processor time of the whole process (qemu's, for the arm64 one: emulation and guest
# alike) over a stretch that starts once a few frames are drawn. Prints each run, the medians
# and the ratio of the emulated figure to the native one.
#   bench_qemu.sh NATIVE_BUILD ARM64_BUILD [ROUNDS] [SECONDS]
# e.g. xvfb-run -s "-screen 0 640x480x24" tools/bench_qemu/bench_qemu.sh build/linux build/linux-arm64 3 10
set -u
native=$1 arm64=$2 rounds=${3:-3} seconds=${4:-10}
export LIBGL_ALWAYS_SOFTWARE=1
work=$(mktemp -d)
saver_pid=""
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null && wait "$saver_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for f in "$native/src/lumivane" "$native/tools/bench_startup/liblumivane_swap_probe.so" \
  "$arm64/src/lumivane" "$arm64/tools/bench_startup/liblumivane_swap_probe.so"; do
  [ -f "$f" ] || { echo "missing $f (build the linux and linux-arm64 presets)" >&2; exit 1; }
done
tick=$(getconf CLK_TCK)

swaps() { od -An -t u8 -j 48 -N 8 "$work/probe" | tr -d ' '; }
cpu_ms() { awk -v t="$tick" '{ print ($14 + $15) * 1000 / t }' "/proc/$1/stat"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# run KIND: one measured run; prints the processor milliseconds per frame and frames per second.
run() {
  truncate -s 0 "$work/probe" && truncate -s 64 "$work/probe"
  if [ "$1" = native ]; then
    LD_PRELOAD=$(realpath "$native/tools/bench_startup/liblumivane_swap_probe.so") LV_PROBE_FILE=$work/probe \
      "$native/src/lumivane" /s >"$work/out" 2>&1 &
  else
    LV_PROBE_FILE=$work/probe qemu-aarch64 -E "LD_PRELOAD=$(realpath "$arm64/tools/bench_startup/liblumivane_swap_probe.so")" \
      "$arm64/src/lumivane" /s >"$work/out" 2>&1 &
  fi
  saver_pid=$!
  local deadline=$(($(date +%s) + 120))
  while [ "$(swaps)" -lt 3 ]; do
    if ! kill -0 "$saver_pid" 2>/dev/null || [ "$(date +%s)" -ge "$deadline" ]; then
      echo "$1: no third frame within 120 s" >&2
      cat "$work/out" >&2
      exit 1
    fi
    sleep 0.1
  done
  local s0 c0 t0 s1 c1 t1
  s0=$(swaps) c0=$(cpu_ms "$saver_pid") t0=$(now_ms)
  sleep "$seconds"
  s1=$(swaps) c1=$(cpu_ms "$saver_pid") t1=$(now_ms)
  kill "$saver_pid"
  wait "$saver_pid" 2>/dev/null
  saver_pid=""
  awk -v f=$((s1 - s0)) -v c="$(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }')" -v t=$((t1 - t0)) \
    'BEGIN { if (f < 1) { print "nan nan"; exit } printf "%.2f %.2f\n", c / f, f * 1000 / t }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "display $(xdpyinfo | awk '/dimensions:/ { print $2 }'), $rounds rounds of $seconds s, $(nproc) processors"
: >"$work/native" && : >"$work/arm64"
for round in $(seq "$rounds"); do
  for kind in native arm64; do
    read -r per_frame fps <<<"$(run "$kind")"
    echo "round $round $kind: $per_frame ms of processor time a frame, $fps frames/s"
    echo "$per_frame" >>"$work/$kind"
  done
done
n=$(median <"$work/native") a=$(median <"$work/arm64")
echo "median processor time a frame: native $n ms, arm64 under qemu $a ms; ratio $(awk -v a="$a" -v n="$n" 'BEGIN { printf "%.0f", a / n }')"
