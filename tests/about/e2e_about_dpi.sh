#!/usr/bin/env bash
# The About window of the Windows saver at 96, 144 and 192 DPI (Wine's LogPixels, as the
# display settings of Windows set it): its window, picture and text grow with the DPI.
#   e2e_about_dpi.sh <wine-run> <lumivane.scr> <out dir>
# Screenshots of the three are kept in <out dir>/about-<dpi>.png.
set -u
wine_run=$1 scr=$2 out=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../../scripts/lib/wine.sh"
mkdir -p "$out"
lv_wine_env "$(lv_pe_bits "$scr")"
key='HKCU\Control Panel\Desktop'
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  # The prefix serves every other test: its DPI goes back to Wine's default.
  "$LV_WINE" reg delete "$key" /v LogPixels /f >/dev/null 2>&1
  wineserver -w
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
about_window() { xdotool search --onlyvisible --name '^About$' 2>/dev/null | head -n1; }
has_about_window() { [ -n "$(about_window)" ]; }

declare -A width height
for dpi in 96 144 192; do
  "$LV_WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || fail "cannot set LogPixels"
  "$wine_run" "$scr" /c >/dev/null 2>&1 &
  pid=$!
  poll 30 has_about_window || fail "$dpi DPI: no About window"
  window=$(about_window)
  # Painted: the ground's green (232) in a corner.
  painted() {
    import -window "$window" "$out/about-$dpi.png" 2>/dev/null &&
      [ "$(convert "$out/about-$dpi.png" -format '%[fx:int(255*p{4,4}.g)]' info:)" = 232 ]
  }
  poll 20 painted || fail "$dpi DPI: the window was not painted"
  width[$dpi]=$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')
  height[$dpi]=$(xwininfo -id "$window" | awk '/Height:/ { print $2 }')
  # The picture's place (110x83 at 142,55 at 96 DPI), scaled, is the dark still all over, not
  # the light green ground: the picture moved and grew with the rest.
  px=$((142 * dpi / 96)) py=$((55 * dpi / 96)) pw=$((110 * dpi / 96)) ph=$((83 * dpi / 96))
  mean=$(convert "$out/about-$dpi.png" -crop "${pw}x${ph}+${px}+${py}" -format '%[fx:int(255*mean.g)]' info:)
  [ "$mean" -lt 100 ] || fail "$dpi DPI: no picture over ${pw}x${ph} at $px,$py (mean green $mean)"
  echo "$dpi DPI: window ${width[$dpi]}x${height[$dpi]}, picture ${pw}x${ph} at $px,$py (mean green $mean)"
  xdotool key --window "$window" Escape
  poll 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "$dpi DPI: Escape did not close it"
  wait "$pid"
  code=$?
  pid=""
  [ "$code" = 0 ] || fail "$dpi DPI: exit code $code"
  wineserver -w
done
# The X window is the client area: the caption of the window around it grows less than in
# proportion, so the client's sides grow by the DPI's ratio within 3 %.
for dpi in 144 192; do
  for side in width height; do
    eval "base=\${$side[96]} now=\${$side[$dpi]}"
    expected=$((base * dpi / 96))
    [ $((100 * now)) -ge $((97 * expected)) ] && [ $((100 * now)) -le $((103 * expected)) ] ||
      fail "$dpi DPI: $side $now, not within 3 % of $expected ($base at 96 DPI scaled)"
  done
done
echo "ok: the About window scales with the DPI"
