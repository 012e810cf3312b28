#!/usr/bin/env bash
# The controls of the Linux build on a display of its own, judged on the screen:
#   controls_e2e.sh SAVER MATCH_TOOL
#   --fps        a readout in the lower left corner; the rest of the picture is the formula's
#   --scale 0.5  the whole window shows the effect drawn at half size, each pixel a 2 x 2 block
#   --speed 4    the picture's clock runs four times as fast as the wall clock
#   --delay      100000 us between frames: about 10 frames a second (Mesa's own counter)
#   bad values   "--scale abc" and a 100 KB option are refused with one line (the text cut
#                to 40 characters) and status 0, and open nothing; "--help" after a bad
#                option still shows the usage; "--scale 5" is clamped with one line on
#                standard error and runs
set -u
saver=$1 match=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
title="Lumivane 3D Screensaver"
pids=()
server=""
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  # SIGTERM for the server, so that it removes its socket and lock file.
  [ -n "$server" ] && kill "$server" 2>/dev/null
  for p in "${pids[@]}" $server; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; head -10 "$f"; }; done
  exit 1
}

lv_own_xvfb 200 240 640x480x24 || fail "no Xvfb"
server=$LV_OWN_XVFB

has_window() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
# run NAME ARGS...: the saver full screen with the options, until its window shows.
run() {
  local name=$1
  shift
  launched=$(date +%s%N)
  "$saver" /s "$@" >"$work/$name.out" 2>"$work/$name.err" &
  started=$!
  pids+=("$started")
  poll 40 has_window || fail "'$*': no window"
  sleep 1.5  # past the readout's first second
}
stop() {
  kill -TERM "$started"
  wait "$started" 2>/dev/null
  poll 5 sh -c "! xdotool search --onlyvisible --name '$title' >/dev/null 2>&1" || fail "a window stayed"
}
shot() { import -window root "$work/$1.png" 2>/dev/null || fail "no screenshot"; }
# pixels NAME X Y W H COLOR: how many pixels of that rectangle are exactly the colour.
pixels() {
  convert "$work/$1.png" -crop "$4x$5+$2+$3" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
    -format '%[fx:round(mean*w*h)]' info:
}

# --fps: the box of "FPS: 60.0" / "Load: 37%" at 4,4 from the lower left, 63 x 20 at this size.
run fps --fps
shot fps
"$match" "$work/fps.png" --region 0 0 640 440 >"$work/fps.match" 2>&1 ||
  fail "--fps: the picture outside the corner is not the effect's: $(cat "$work/fps.match")"
"$match" "$work/fps.png" --region 4 456 63 20 >/dev/null 2>&1 && fail "--fps: no readout in the corner"
white=$(pixels fps 4 456 63 20 '#ffffff') black=$(pixels fps 4 456 63 20 '#000000')
[ "$white" -ge 100 ] && [ "$black" -ge 600 ] || fail "--fps: the corner has $white white and $black black pixels"
echo "--fps: corner box with $white white and $black black pixels; elsewhere $(sed 's/.*best/best/' "$work/fps.match")"
stop

# --scale 0.5: drawn at 320 x 240 and stretched, each window pixel showing the drawn pixel
# under its centre: the formula at 320 x 240, to within one step, over the whole window.
run scale --scale 0.5
shot scale
"$match" "$work/scale.png" --drawn-at 320 240 >"$work/scale.match" 2>&1 ||
  fail "--scale 0.5: the window does not show the effect: $(cat "$work/scale.match")"
echo "--scale 0.5: $(sed 's/.*best/best/' "$work/scale.match")"
stop

# --speed 4: the effect's time between two screenshots against the wall clock's.
run speed --speed 4
# Each screenshot is taken somewhere between the two times around it.
s1=$(date +%s%N); shot speed1; e1=$(date +%s%N)
sleep 2
s2=$(date +%s%N); shot speed2; e2=$(date +%s%N)
# The effect's clock cannot be ahead of four times the time since the launch: a bound for the
# search, which can otherwise settle on a look-alike frame far away.
best() {
  local bound
  bound=$(awk -v t="$2" -v t0="$launched" 'BEGIN { printf "%.1f", 4 * (t - t0) / 1e9 + 0.5 }')
  "$match" "$work/$1.png" --max-time "$bound" | sed -n 's/.*best time \([0-9.]*\) s.*/\1/p'
}
b1=$(best speed1 "$e1") b2=$(best speed2 "$e2")
[ -n "$b1" ] && [ -n "$b2" ] || fail "--speed 4: the screenshots do not show the effect"
ratio=$(awk -v b1="$b1" -v b2="$b2" -v t1=$(((s1 + e1) / 2)) -v t2=$(((s2 + e2) / 2)) \
  'BEGIN { printf "%.2f", (b2 - b1) / ((t2 - t1) / 1e9) }')
awk -v r="$ratio" 'BEGIN { exit !(r >= 3.4 && r <= 4.6) }' ||
  fail "--speed 4: the picture's clock ran $ratio times as fast (effect times $b1 s, $b2 s)"
echo "--speed 4: the picture's clock ran $ratio times as fast as the wall clock"
stop

# --delay 100000: Mesa counts the frames from outside.
mkdir -p "$work/hud"
GALLIUM_HUD=fps GALLIUM_HUD_DUMP_DIR=$work/hud run delay --delay 100000
sleep 3
stop
rate=$(tail -n 3 "$work/hud/fps" 2>/dev/null | awk '{ s += $1; n++ } END { if (n) printf "%.1f", s / n }')
[ -n "$rate" ] || fail "--delay: Mesa wrote no frame rate"
awk -v r="$rate" 'BEGIN { exit !(r >= 7 && r <= 10.5) }' || fail "--delay 100000: $rate frames a second"
echo "--delay 100000: $rate frames a second"

# Bad values: refused with one line and no window, or clamped with one line.
# refused EXPECTED_LINE ARGS...: the saver refuses the options with that line alone.
refused() {
  local expected=$1
  shift
  timeout 10 "$saver" /s "$@" >"$work/refused.out" 2>"$work/refused.err"
  code=$?
  local what="'${*:1:2}'"
  what=${what:0:60}
  [ "$code" = 0 ] || fail "$what: exit $code"
  has_window && fail "$what opened a window"
  [ "$(wc -l <"$work/refused.err")" = 1 ] && [ "$(cat "$work/refused.err")" = "$expected" ] &&
    [ ! -s "$work/refused.out" ] || fail "$what: $(head -c 300 "$work/refused.err")"
  echo "$what: refused with one line of $(wc -c <"$work/refused.err") bytes, exit 0, no window"
}
refused "lumivane: option '--scale' needs a number, not 'abc'; see --help" --scale abc
long=--$(head -c 100000 /dev/zero | tr '\0' x)
refused "lumivane: unknown option '${long:0:40}...'; see --help" "$long"
timeout 10 "$saver" --bogus --help >"$work/help.out" 2>"$work/help.err"
code=$?
[ "$code" = 0 ] && [ ! -s "$work/help.err" ] && [ "$(head -1 "$work/help.out")" = "Usage: lumivane [OPTION]" ] ||
  fail "'--bogus --help': exit $code, $(head -1 "$work/help.err" "$work/help.out")"
echo "'--bogus --help': the usage, exit 0"
run clamped --scale 5
[ "$(grep -vc -e '^$' "$work/clamped.err")" = 1 ] &&
  grep -qx 'lumivane: --scale 5 is out of range (0.1 to 1): using 1' "$work/clamped.err" ||
  fail "--scale 5: $(cat "$work/clamped.err")"
echo "--scale 5: $(cat "$work/clamped.err")"
stop
echo "PASS"
