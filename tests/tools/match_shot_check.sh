#!/usr/bin/env bash
# The screenshot judge, lumivane-match-shot, on exact stills from lumivane-still (320x240):
#   match_shot_check.sh STILL MATCH WORK_DIR
#     For each time of the table the judge accepts the still and names its time (the picture
#     repeats every 10 pi s). With a bound that leaves the right time out, only the near-repeats
#     are left (the same streaks 2 pi, 4 pi, ... s away, in another tint): it refuses them all.
#   match_shot_check.sh STILL MATCH WORK_DIR --random N [SEED]
#     N stills at random times from 0 to 10 pi s: prints how many the judge accepts at the
#     right time, and its time per still. A figure for comparing judges, not a pass or fail.
set -u
still=$1 match=$2 work=$3
shift 3
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# judge TIME [ARGS...]: renders the still, runs the judge on it; $line is its report, $status its
# exit status, $found the time it names.
judge() {
  local time=$1
  shift
  "$still" --time "$time" --size 320x240 --out "$work/still.png" >"$work/still.log" 2>&1 ||
    { cat "$work/still.log"; echo "FAIL: lumivane-still --time $time"; exit 1; }
  line=$("$match" "$work/still.png" "$@")
  status=$?
  found=$(sed -n 's/.* best time \([0-9.]*\) s.*/\1/p' <<<"$line")
}
# right FOUND TIME: true when FOUND is TIME's place in the 10 pi s period, within 2 ms.
right() {
  awk -v f="$1" -v t="$2" 'BEGIN { p = 10 * atan2(0, -1); d = (f - t) % p; if (d < 0) d += p;
    exit !(d < 0.002 || p - d < 0.002) }'
}

# repeat_bounds TIME: bounds for the search that leave TIME out but keep one or more of its
# near-repeats (2 pi s apart) in.
repeat_bounds() {
  awk -v t="$1" 'BEGIN { pi = atan2(0, -1); t -= 10 * pi * int(t / (10 * pi));
    for (b = t - 0.05; b > 2 * pi; b -= 2 * pi) print b }'
}

if [ "${1:-}" = --random ]; then
  n=${2:?how many} seed=${3:-$RANDOM}
  matched=0 seconds=0 bounded=0 refused=0
  for time in $(awk -v n="$n" -v s="$seed" 'BEGIN { srand(s); for (i = 0; i < n; i++) printf "%.4f\n", rand() * 10 * atan2(0, -1) }'); do
    t0=$(date +%s%N)
    judge "$time"
    seconds=$(awk -v s="$seconds" -v d="$(($(date +%s%N) - t0))" 'BEGIN { print s + d / 1e9 }')
    if [ "$status" = 0 ] && right "$found" "$time"; then
      matched=$((matched + 1))
    else
      echo "not matched: $time s (the judge: $line)"
    fi
    for bound in $(repeat_bounds "$time"); do
      bounded=$((bounded + 1))
      line=$("$match" "$work/still.png" --max-time "$bound") && echo "a near-repeat accepted: $time s, --max-time $bound: $line" ||
        refused=$((refused + 1))
    done
  done
  echo "matched $matched of $n stills at random times (seed $seed), $(awk -v s="$seconds" -v n="$n" 'BEGIN { printf "%.2f", s / n }') s a still with the judge"
  echo "refused $refused of $bounded runs whose bound left the right time out but kept near-repeats in"
  exit 0
fi

# The first three once failed: the search settled on a near-repeat 8 pi or 6 pi s away. The
# others: the first frame, both sides of the streaks' 2 pi fold, the 10 pi period's end, and a
# time past it.
for time in 0.83 22.7477 26.6876 0 0.0015 3.1416 6.2815 6.2832 12.5 18.0003 31.4 40.0; do
  judge "$time"
  if [ "$status" != 0 ] || ! right "$found" "$time"; then
    fail "the still at $time s: $line"
    continue
  fi
  echo "$time s: $line"
  for bound in $(repeat_bounds "$time"); do
    line=$("$match" "$work/still.png" --max-time "$bound")
    [ $? = 1 ] || fail "the still at $time s accepted with --max-time $bound: $line"
  done
done
[ "$failures" = 0 ] || exit 1
echo "PASS"
