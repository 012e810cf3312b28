#!/usr/bin/env bash
# Every swayidle line of the README, as it stands, on headless sway with one and two outputs:
#   wayland_recipes_e2e.sh README SAVER [OUTPUTS]
# The lines are taken from the README itself (its indented blocks that use swayidle, and
# every `swayidle …` it quotes inline, less the config file's wrapping: "exec ", "exec-once = ",
# "screensaver = ", a trailing "&"), with `lumivane` on the PATH as SAVER and every timeout
# divided by LV_RECIPE_SCALE (default 100: 600 s become 6 s). For each: the saver shows from its
# idle time on; where the line locks, swaylock is up and over every output by its lock time
# while the saver showed until then, the saver has ended, and swaylock was not refused; where
# it does not, a key ends the saver. A keyboard is on the seat throughout. Without OUTPUTS, the
# runs on one and on two outputs go side by side (each on a sway of its own): they mostly wait
# for the idle times.
# With LV_COMPOSITOR_ROOT (trixie_e2e.sh), the compositor, swayidle, swaylock and the saver are
# that root's, run as the test user (SAVER is then the root's hack as this machine sees it), and
# LV_RECIPES_COMPOSITOR=labwc runs them on labwc (one output) instead of sway.
set -u
readme=$1 saver=$2 only=${3:-}
scale=${LV_RECIPE_SCALE:-100}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/sway_lib.sh"

lv_wayland_case
if [ -z "$only" ]; then
  logs=$(mktemp -d)
  bash "$0" "$readme" "$saver" 1 >"$logs/1" 2>&1 &
  one=$!
  bash "$0" "$readme" "$saver" 2 >"$logs/2" 2>&1 &
  two=$!
  failed=0
  wait "$one" || failed=1
  wait "$two" || failed=1
  cat "$logs/1" "$logs/2"
  rm -rf "$logs"
  exit "$failed"
fi
group=""
# This run's swaylocks (`swaylock -f` leaves the recipe's process group): those of our compositor.
swaylocks() {
  local p
  for p in $(pgrep -x swaylock); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=${LV_WAYLAND_DIR:-none}" && echo "$p"
  done
}
lv_case_cleanup() {
  [ -n "$group" ] && kill -- -"$group" 2>/dev/null
  for p in $(swaylocks); do kill "$p"; done
}
fail() {
  echo "FAIL (recipe '$recipe', $outputs output(s)): $*"
  for f in "$work"/recipe.log; do [ -s "$f" ] && { echo "--- $f"; grep -v 'Plane001' "$f" | tail -8; }; done
  exit 1
}

# The README's recipes, one a line (a block's lines joined with "; ").
mapfile -t recipes < <(perl -0777 -ne '
  my %seen;
  for my $block (/((?:^    \S.*\n)+)/mg) {
    next unless $block =~ /swayidle/;
    (my $r = $block) =~ s/^    //mg;
    $r =~ s/\n+$//; $r =~ s/\n/; /g; $r =~ s/&;/&/g;
    print "$r\n" unless $seen{$r}++;
  }
  s/(?:^    \S.*\n)+//mg;  # the blocks are read; what is left pairs its backquotes
  for my $span (/`([^`]*)`/g) {
    next unless $span =~ /swayidle\s+\S/;
    (my $r = $span) =~ s/\s+/ /g;
    $r =~ s/^(exec-once = |exec |screensaver = )//; $r =~ s/\s*&$//;
    print "$r\n" unless $seen{$r}++;
  }' "$readme")
[ "${#recipes[@]}" -gt 0 ] || { recipe=none outputs=0; fail "no swayidle line in $readme"; }

mkdir -p "$work/bin"
ln -s "$(readlink -f "$saver")" "$work/bin/lumivane"
lock_colour=ffffff  # swaylock -f with no colour: its default background
now_ms() { echo $(($(date +%s%N) / 1000000)); }
saver_exe=$(readlink -f "$saver")
savers() {  # this run's savers (of our compositor: other runs may have theirs): not a watcher, not a zombie
  local p
  for p in $(pgrep -x lumivane); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$saver_exe" ] || continue
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=${LV_WAYLAND_DIR:-none}" || continue
    grep -qz -- '--idle' "/proc/$p/cmdline" 2>/dev/null && continue
    [ "$(ps -o stat= -p "$p" | cut -c1)" = Z ] && continue
    echo "$p"
  done
}
drawn() {
  grim -o HEADLESS-1 "$work/drawn.png" 2>/dev/null &&
    [ "$(convert "$work/drawn.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}
saver_shows() { [ -n "$(savers)" ] && drawn; }
lock_shown() {
  local o size
  [ -n "$(swaylocks)" ] || return 1
  for o in "${names[@]}"; do
    grim -o "$o" "$work/lock.png" 2>/dev/null || return 1
    size=$(identify -format '%[fx:w*h]' "$work/lock.png")
    # swaylock's default colour, and its indicator in the middle: nine tenths of the pixels.
    [ "$(convert "$work/lock.png" -fill black +opaque "#$lock_colour" -fill white -opaque "#$lock_colour" \
      -format '%[fx:int(mean*w*h+0.5)]' info:)" -gt $((size * 9 / 10)) ] || return 1
  done
}
no_saver() { [ -z "$(savers)" ]; }

for recipe in "${recipes[@]}"; do
  scaled=$(perl -pe "s/(timeout |--idle )(\\d+)/\$1 . (\$2 \/ $scale)/ge" <<<"$recipe")
  saver_at="" lock_at=""
  [[ "$scaled" =~ timeout\ ([0-9.]+)\ \'?lumivane ]] && saver_at=${BASH_REMATCH[1]}
  [[ "$scaled" =~ --idle\ ([0-9.]+) ]] && saver_at=${BASH_REMATCH[1]}
  [[ "$scaled" =~ timeout\ ([0-9.]+)\ \'swaylock ]] && lock_at=${BASH_REMATCH[1]}
  outputs=0
  [ -n "$saver_at" ] || fail "no saver in it"
  for outputs in $only; do
    names=(HEADLESS-1) lines=("output HEADLESS-1 mode 480x360 position 0 0")
    [ "$outputs" = 2 ] && names+=(HEADLESS-2) lines+=("output HEADLESS-2 mode 320x240 position 480 0")
    if [ "${LV_RECIPES_COMPOSITOR:-sway}" = labwc ]; then
      lv_labwc_start || fail "no labwc"
    else
      lv_sway_start "$outputs" "${lines[@]}" || fail "no sway"
    fi
    wtype -s 3600000 q 2>/dev/null &
    pids+=($!)
    sleep 0.5
    t0=$(now_ms)
    if [ -n "${LV_COMPOSITOR_ROOT:-}" ]; then
      setsid chroot "$LV_COMPOSITOR_ROOT" setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
        env -i PATH=/usr/bin:/bin HOME="$LV_WAYLAND_DIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
        LIBGL_ALWAYS_SOFTWARE=1 bash -c "$scaled" >"$work/recipe.log" 2>&1 &
    else
      setsid env PATH="$work/bin:$PATH" bash -c "$scaled" >"$work/recipe.log" 2>&1 &
    fi
    group=$!
    deadline=$((t0 + ${saver_at%.*} * 1000 + 5000))
    until saver_shows; do [ "$(now_ms)" -lt "$deadline" ] || fail "no saver within ${saver_at} s and 5"; sleep 0.1; done
    shown=$(($(now_ms) - t0))
    [ "$shown" -ge $((${saver_at%.*} * 1000 - 300)) ] || fail "a saver after $shown ms, before its idle time"
    if [ -n "$lock_at" ]; then
      deadline=$((t0 + ${lock_at%.*} * 1000 + 3000))
      until lock_shown; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "not locked ${lock_at} s and 3 after the start: $([ -n "$(swaylocks)" ] && echo 'swaylock runs, not shown' || echo 'no swaylock')"
        sleep 0.1
      done
      locked=$(($(now_ms) - t0))
      poll 2 no_saver || fail "the saver still runs over the lock: $(for p in $(savers); do ps -o pid=,ppid=,etimes=,args= -p "$p"; done)"
      sleep 1
      lock_shown || fail "the lock did not stay"
      echo "$outputs output(s): '$recipe': saver at $shown ms, locked at $locked ms (lock time $lock_at s), the saver gone"
    else
      input=$(now_ms)
      wtype -s 300 q 2>/dev/null
      poll 5 no_saver || fail "a key did not end the saver"
      echo "$outputs output(s): '$recipe': saver at $shown ms (idle time $saver_at s); a key ended it $(($(now_ms) - input)) ms later"
    fi
    kill -- -"$group" 2>/dev/null
    group=""
    for p in $(swaylocks); do kill "$p"; done
    for p in $(savers); do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
    pids=()
    lv_compositors_stop
  done
done
