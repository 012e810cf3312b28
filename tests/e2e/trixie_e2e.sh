#!/usr/bin/env bash
# The Debian package built here, installed with apt into a fresh copy of a clean Debian 13
# root (GLFW 3.4, Mesa 25, sway 1.10, labwc: scripts/lib/trixie.sh makes it), and run there
# as an unprivileged user, as a user of that release runs it.
#   trixie_e2e.sh SCENARIO LINUX_BUILD MATCH PREVIEW_HOST
# LINUX_BUILD is the linux preset's build folder (cpack packs it), MATCH lumivane-match-shot,
# PREVIEW_HOST lumivane-preview-host (X11); the lockers scenario takes POINTER
# (lumivane-wl-pointer) and STALL_SHIM (lumivane_stall_shim) after them.
# Scenarios:
#   x11       on an Xvfb: full screen matches the formula, a key ends it with 0, a click too;
#             /p in a host window of another process shows the picture and ends with the host;
#             /c says how to reach the About window without a crash; then the package is
#             purged and none of its files is left.
#   xwayland  GNOME's situation: a Wayland compositor (sway 1.10) and its Xwayland at once,
#             the saver asked to draw through X11 (--x11): picture, and a key ends it with 0.
#   mutter    GNOME 48's own compositor: mutter 48 nested in an Xvfb with two outputs, and its
#             Xwayland; the saver as GNOME starts it (no option: mutter offers no layer-shell,
#             so it draws through X11): both outputs match the formula, a key ends it with 0.
#   wayland   layer-shell on sway 1.10 with two outputs and on labwc: every output matches the
#             formula, a key ends it with 0.
#   xscreensaver
#             the package's hack under the root's xscreensaver 6.09 (--root), on two monitors:
#             xscreensaver_e2e.sh with the root's daemon and hack.
#   x11lockers
#             i3lock and xsecurelock from the root over the saver and under it, and the README's
#             i3 pairing (xss-lock and i3lock over the idle watcher's saver): the cases of
#             lockers_e2e.sh with the root's lockers and saver.
#   build     the source tree configured there with the linux preset (GCC 14, GLFW 3.4's
#             headers), the saver and what its unit and GL tests need built warning-free, and
#             those tests run there (as root: the build's own user).
#   recipes   the README's swayidle lines as written, with the root's swayidle and swaylock, on
#             sway 1.10 (one and two outputs) and labwc (wayland_recipes_e2e.sh).
#   lockers LAYOUT
#             swaylock 1.8 (ext-session-lock-v1) over the saver, under it and in a race, on
#             sway 1.10 or labwc: wayland_lockers_e2e.sh LAYOUT with the root's compositor,
#             locker and saver (layouts sway2, labwc1, sway2-nokeyboard).
#   kde KWIN_KEY INHIBIT
#             KDE Plasma 6: KWin 6.3 nested in an Xvfb, PowerDevil on its session bus, keys
#             through KWin's fake input (KWIN_KEY, lumivane-kwin-key). The saver on layer-shell
#             matches the formula and a key ends it with 0; docs/wayland.md's KDE line
#             (swayidle, 2 s) starts it; the watcher the README's KDE row makes an autostart
#             entry for (its idle time 3 s) starts no saver while a player's hold, taken
#             through KWin's org.freedesktop.ScreenSaver by INHIBIT (lumivane-inhibit), is
#             held (before the watcher starts and while it runs; 3 s past the idle time), and
#             one within 1 s of the idle time after its release; a hold of sleep alone at
#             PowerDevil keeps nothing back; PowerDevil killed while it holds, the saver comes
#             the idle time after, and started again after the watcher, its holds count. KDE's
#             Lock over the saver ends it with its line, and locked first the saver does not
#             start.
# The compositors, Xwayland and the saver run inside the root; screenshots, keys and clicks
# come from this machine's tools, which speak the same protocols over the shared /tmp.
set -u
all_args=("$@")
scenario=$1 layout=""
shift
if [ "$scenario" = lockers ]; then
  layout=$1
  shift
fi
build=$1 match=$2 preview_host=$3 pointer=${4:-} shim=${5:-}
# The kde scenario takes KWIN_KEY (lumivane-kwin-key) and INHIBIT (lumivane-inhibit) there.
kwin_key=${4:-} inhibit=${5:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/sway_lib.sh"
. "$here/../../scripts/lib/trixie.sh"

base=$(lv_trixie_root)
lv_trixie_enter "$base" "$LV_TRIXIE_STAMP" "${all_args[@]}"

lv_wayland_case
lv_case_cleanup() {
  [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null && wait "$xserver" 2>/dev/null
  pkill -9 -u "$LV_WAYLAND_USER" -x lumivane 2>/dev/null
  lv_compositors_stop
  # mutter, once stopped, leaves its Xwayland's displays reserved: their lock files name it.
  local f n
  [ -n "${mutter:-}" ] && for f in /tmp/.X*-lock; do
    [ "$(tr -d ' \n' <"$f" 2>/dev/null)" = "$mutter" ] || continue
    n=${f#/tmp/.X} n=${n%-lock}
    rm -f "$f" "/tmp/.X11-unix/X$n"
  done
  # The root holds this machine's /tmp: unmounted (lazily if busy) and removed with rmdir
  # alone, never recursively.
  if [ -n "${root:-}" ]; then
    umount -R "$root" 2>/dev/null || umount -R -l "$root" 2>/dev/null
    rmdir "$root" 2>/dev/null
  fi
  [ -n "${user_runtime:-}" ] && rm -rf "$user_runtime"
}
fail() {
  echo "FAIL ($scenario): $*"
  for f in "$work"/*.err "$work"/apt.log; do [ -s "$f" ] && { echo "--- $f"; tail -10 "$f"; }; done
  [ -n "${LV_WAYLAND_DIR:-}" ] && for f in "$LV_WAYLAND_DIR"/*.log; do
    [ -s "$f" ] && { echo "--- $f"; grep -v -e DRM -e drm "$f" | tail -8; }
  done
  exit 1
}

# A fresh copy of the root: an overlay whose changes go to this run's folder.
root=$(mktemp -d /tmp/lv-trixie-root.XXXXXX)
mkdir -p "$work/upper" "$work/overlay-work"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay-work" "$root" ||
  fail "cannot mount an overlay of the root"
mount -t proc proc "$root/proc" && mount --rbind /sys "$root/sys" && mount --rbind /dev "$root/dev" &&
  mount --bind /tmp "$root/tmp" || fail "cannot mount /proc, /sys, /dev and /tmp in the root"
# The user the compositors and the saver run as, with this machine's numbers, so that the
# folders and sockets in the shared /tmp are its own on both sides.
lv_make_locker_user "$LV_WAYLAND_USER"
getent passwd "$LV_WAYLAND_USER" >>"$root/etc/passwd"
getent group "$LV_WAYLAND_USER" >>"$root/etc/group"
uid=$(id -u "$LV_WAYLAND_USER") gid=$(id -g "$LV_WAYLAND_USER")
# Every compositor this script starts through the sway library runs in the root.
LV_COMPOSITOR_PREFIX=(chroot "$root")

# The package, as scripts/package makes it, installed with apt alone.
CPACK=${CPACK:-cpack}
"$CPACK" --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { tail -20 "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/cpack/lumivane_*_amd64.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "cpack made no amd64 package"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" \
  >"$work/apt.log" 2>&1 || fail "apt-get install ./$(basename "$deb") failed in the Debian 13 root"
glfw=$(chroot "$root" dpkg-query -W -f='${Version}' libglfw3 2>/dev/null)
[[ "$glfw" == 3.4* ]] || fail "the root's GLFW is '$glfw', not 3.4"
echo "installed $(basename "$deb") with libglfw3 $glfw"

# A runtime folder of the user's own for the saver's runs on X, and its home.
user_runtime=$(mktemp -d /tmp/lv-trixie-user.XXXXXX)
chown "$LV_WAYLAND_USER" "$user_runtime"
chmod 700 "$user_runtime"

# launch NAME ENV... -- ARGS...: lumivane in the root as the user, with only the environment
# given; NAME.status gets how it ended (lv_launch_recorded).
launch() {
  local name=$1 envs=()
  shift
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  launched_at=$(date +%s%N)
  lv_launch_recorded "$work" "$name" chroot "$root" setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$user_runtime" LIBGL_ALWAYS_SOFTWARE=1 "${envs[@]}" lumivane "$@" ||
    fail "'lumivane $*' did not start"
  pids+=("$LV_RECORDER" "$started")
}
clock_bound() { echo $((($(date +%s%N) - launched_at) / 1000000000 + 2)); }

# ended NAME: it ended with status 0 within 2 s, after no crash.
ended() {
  poll 2 test -s "$work/$1.status" || fail "$1 still running 2 s after its input"
  [ "$(cat "$work/$1.status")" = "code 0" ] || fail "$1 ended by $(cat "$work/$1.status")"
  ! grep -qiE 'segmentation|platform not initialized|abort' "$work/$1.err" || fail "$1: $(head -3 "$work/$1.err")"
  echo "$1: ended with 0"
}

# x_matches NAME [WINDOW]: a screenshot of the X root (or of WINDOW) matches the formula.
x_matches() {
  local line
  import -window "${2:-root}" "$work/$1.png" 2>/dev/null || return 1
  [ "$(convert "$work/$1.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ] || return 1
  line=$("$match" "$work/$1.png" --max-time "$(clock_bound)") || return 1
  echo "$1: $line"
}

# output_matches OUTPUT: a screenshot of that compositor output matches the formula.
output_matches() {
  local line
  grim -o "$1" "$work/$1.png" 2>/dev/null || return 1
  [ "$(convert "$work/$1.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ] || return 1
  line=$("$match" "$work/$1.png" --max-time "$(clock_bound)") || return 1
  echo "$1: $line"
}

# KDE Plasma 6 (the kde scenario): KWin 6.3 of the root as the user, nested in the
# Xvfb of $DISPLAY (its output's pixels are that Xvfb's root: its QPainter backend has no
# screenshot effect, and KWin offers no screencopy), under a session bus of its own that
# PowerDevil also joins. It runs from a copy (a namespace that refuses file capabilities refuses
# kwin_wayland itself), and grants fake input (lumivane-kwin-key) to any client with
# KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. Its lock greeter needs layer-shell-qt. Sets $kde_bus (the
# bus's address) and $kwin, $powerdevil (their pids).
kwin6_start() {
  lv_wayland_dir
  cp "$root/usr/bin/kwin_wayland" "$LV_WAYLAND_DIR/kwin_wayland"
  cat >"$LV_WAYLAND_DIR/session.sh" <<EOF
echo "\$DBUS_SESSION_BUS_ADDRESS" >"$LV_WAYLAND_DIR/bus"
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$LV_WAYLAND_DIR/kwin_wayland" --x11-display "$DISPLAY" --width 640 \\
  --height 480 --socket wayland-1 >"$LV_WAYLAND_DIR/kwin.log" 2>&1 &
kwin=\$!
echo \$kwin >"$LV_WAYLAND_DIR/kwin.pid"
i=0
while [ ! -S "$LV_WAYLAND_DIR/wayland-1" ] && [ \$i -lt 150 ]; do sleep 0.1; i=\$((i + 1)); done
WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland /usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil \\
  >"$LV_WAYLAND_DIR/powerdevil.log" 2>&1 &
powerdevil=\$!
echo \$powerdevil >"$LV_WAYLAND_DIR/powerdevil.pid"
wait \$kwin
kill \$powerdevil
EOF
  chroot "$root" setpriv --reuid="$uid" --regid="$gid" --clear-groups env -i PATH=/usr/bin:/bin \
    HOME="$LV_WAYLAND_DIR" XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" DISPLAY="$DISPLAY" \
    dbus-run-session -- sh "$LV_WAYLAND_DIR/session.sh" >"$LV_WAYLAND_DIR/session.log" 2>&1 &
  LV_SESSIONS+=("$!")
  lv_wayland_wait "$!" kwin || return 1
  poll 10 test -s "$LV_WAYLAND_DIR/powerdevil.pid" || { echo "kwin: no PowerDevil started"; return 1; }
  kwin=$(cat "$LV_WAYLAND_DIR/kwin.pid") powerdevil=$(cat "$LV_WAYLAND_DIR/powerdevil.pid")
  LV_COMPOSITORS+=("$kwin")
  kde_bus=$(cat "$LV_WAYLAND_DIR/bus")
}
# as_user COMMAND...: a program of this machine as the user, on KWin's session bus.
as_user() {
  setpriv --reuid="$uid" --regid="$gid" --clear-groups env DBUS_SESSION_BUS_ADDRESS="$kde_bus" \
    XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" "$@"
}
# policy METHOD [TYPES ARGS...]: PowerDevil's PolicyAgent answers.
policy() {
  as_user busctl --user call org.kde.Solid.PowerManagement.PolicyAgent /org/kde/Solid/PowerManagement/PolicyAgent \
    org.kde.Solid.PowerManagement.PolicyAgent "$@"
}

case "$scenario" in
  x11)
    lv_own_xvfb 150 190 640x480x24 || fail "no Xvfb"
    xserver=$LV_OWN_XVFB
    x11_env=(DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$user_runtime")
    launch key "${x11_env[@]}" -- /s
    poll 30 x_matches key || fail "full screen: no picture that matches the formula"
    xdotool key q
    ended key
    launch click "${x11_env[@]}" -- /s
    poll 30 x_matches click >/dev/null || fail "full screen (click): no picture"
    xdotool mousemove 100 100 click 1
    ended click
    # /p: the host is a window of another process (this machine's tool); it draws there.
    "$preview_host" --size 320x240 --step 6:destroy -- /usr/sbin/chroot "$root" setpriv --reuid="$uid" \
      --regid="$gid" --clear-groups env -i PATH=/usr/bin:/bin HOME="$user_runtime" LIBGL_ALWAYS_SOFTWARE=1 \
      "${x11_env[@]}" lumivane >"$work/preview.out" 2>"$work/preview.err" &
    host_pid=$!
    pids+=("$host_pid")
    launched_at=$(date +%s%N)
    poll 5 grep -q '^host ' "$work/preview.out" || fail "the preview host made no window"
    host=$(sed -n 's/^host //p' "$work/preview.out")
    poll 5 x_matches preview "$host" || fail "/p: the host window does not show the picture"
    wait "$host_pid"
    grep -iE 'saver.*(code|status|exit)' "$work/preview.out" | tail -n1
    ! grep -qiE 'segmentation|signal 11|platform not initialized' "$work/preview.out" "$work/preview.err" ||
      fail "/p: $(cat "$work/preview.out" "$work/preview.err" | head -5)"
    echo "/p: the picture in the host window; the host destroyed, it left"
    # /c: the About window; closed by its window's close button would need the X desktop's
    # manager, so here: it comes up and leaves on SIGTERM with no crash.
    launch about "${x11_env[@]}" -- /c
    poll 10 xdotool search --onlyvisible --name '^About$' >/dev/null || fail "/c: no About window"
    kill -TERM "$started"
    poll 5 test -s "$work/about.status" || fail "/c did not end on SIGTERM"
    ! grep -qiE 'segmentation|platform not initialized' "$work/about.err" || fail "/c: $(head -3 "$work/about.err")"
    echo "/c: the About window came, and went on SIGTERM ($(cat "$work/about.status"))"
    # Removed, nothing of it is left.
    said=$(lv_trixie_purge "$root" lumivane "$work/apt.log") || fail "$said"
    echo "$said"
    ;;
  xwayland)
    lv_sway_start 1 "output HEADLESS-1 mode 640x480" "xwayland force" || fail "no sway"
    # sway hands its Xwayland's display to what it starts.
    swaymsg -q exec "echo \$DISPLAY >$LV_WAYLAND_DIR/display" || fail "swaymsg exec"
    poll 10 test -s "$LV_WAYLAND_DIR/display" || fail "sway started no Xwayland"
    xdisplay=$(cat "$LV_WAYLAND_DIR/display")
    # Xwayland lets in its own user's clients alone.
    poll 10 setpriv --reuid="$uid" --regid="$gid" --clear-groups env DISPLAY="$xdisplay" xdpyinfo \
      >"$work/xdpyinfo.err" 2>&1 || fail "Xwayland $xdisplay does not answer: $(tail -2 "$work/xdpyinfo.err")"
    launch x11 DISPLAY="$xdisplay" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" -- --x11 /s
    poll 30 output_matches HEADLESS-1 || fail "--x11 through Xwayland: no picture that matches the formula"
    wtype -s 400 q || fail "wtype"
    ended x11
    ;;
  mutter)
    # Its pixels are the Xvfb's root, and keys reach it through the Xvfb.
    lv_own_xvfb 150 190 1280x480x24 || fail "no Xvfb"
    xserver=$LV_OWN_XVFB
    lv_wayland_dir
    cat >"$LV_WAYLAND_DIR/session.sh" <<EOF
MUTTER_DEBUG_NUM_DUMMY_MONITORS=2 MUTTER_DEBUG_DUMMY_MODE_SPECS=640x480 GSETTINGS_BACKEND=memory \\
  mutter --nested --wayland --wayland-display wayland-1 >"$LV_WAYLAND_DIR/mutter.log" 2>&1 &
echo \$! >"$LV_WAYLAND_DIR/mutter.pid"
wait
EOF
    chroot "$root" setpriv --reuid="$uid" --regid="$gid" --clear-groups env -i PATH=/usr/bin:/bin \
      HOME="$LV_WAYLAND_DIR" XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 \
      dbus-run-session -- sh "$LV_WAYLAND_DIR/session.sh" >"$LV_WAYLAND_DIR/session.log" 2>&1 &
    LV_SESSIONS+=("$!")
    lv_wayland_wait "$!" mutter || fail "no mutter"
    poll 5 test -s "$LV_WAYLAND_DIR/mutter.pid" || fail "no mutter pid"
    mutter=$(cat "$LV_WAYLAND_DIR/mutter.pid")
    LV_COMPOSITORS+=("$mutter")
    # Its Xwayland: the one it started, by the display on its command line.
    mutter_xwayland() {
      local p
      for p in $(pgrep -P "$mutter" -x Xwayland); do
        xdisplay=$(tr '\0' '\n' <"/proc/$p/cmdline" | grep -m1 -E '^:[0-9]+$') && return 0
      done
      return 1
    }
    poll 15 mutter_xwayland || fail "mutter started no Xwayland"
    xauth=$(ls "$LV_WAYLAND_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
    launch gnome DISPLAY="$xdisplay" XAUTHORITY="$xauth" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
      XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" -- /s
    # Each output is a 640x480 half of the Xvfb's root.
    both_match() {
      local x line
      import -window root "$work/mutter.png" 2>/dev/null || return 1
      for x in 0 640; do
        convert "$work/mutter.png" -crop "640x480+$x+0" +repage "$work/mutter-$x.png" || return 1
        line=$("$match" "$work/mutter-$x.png" --max-time "$(clock_bound)") || return 1
        lines[x]="output at $x,0: ${line#*: }"
      done
    }
    lines=()
    poll 30 both_match || fail "mutter 48: not both outputs match the formula"
    printf '%s\n' "${lines[@]}"
    grep -q 'offers no layer-shell' "$work/gnome.err" || fail "the saver did not say it draws through X11"
    xdotool key q
    ended gnome
    ;;
  wayland)
    lv_sway_start 2 "output HEADLESS-1 mode 640x480 position 0 0" "output HEADLESS-2 mode 320x240 position 640 0" ||
      fail "no sway"
    launch sway WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" -- --wayland
    poll 30 output_matches HEADLESS-1 || fail "sway: HEADLESS-1 does not match the formula"
    poll 10 output_matches HEADLESS-2 || fail "sway: HEADLESS-2 does not match the formula"
    wtype -s 400 q || fail "wtype"
    ended sway
    lv_compositors_stop
    lv_labwc_start || fail "no labwc"
    launch labwc WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" -- --wayland
    poll 30 output_matches HEADLESS-1 || fail "labwc: HEADLESS-1 does not match the formula"
    wtype -s 400 q || fail "wtype on labwc"
    ended labwc
    ;;
  xscreensaver)
    LV_TEST_ROOT=$root bash "$here/xscreensaver_e2e.sh" "$build" "$match" || fail "the hack under xscreensaver 6.09"
    ;;
  x11lockers)
    cat >"$work/saver" <<EOF
#!/bin/sh
exec chroot "$root" setpriv --reuid=$uid --regid=$gid --clear-groups env -i PATH=/usr/bin:/bin HOME="$user_runtime" \\
  LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR="$user_runtime" DISPLAY="\$DISPLAY" lumivane "\$@"
EOF
    chmod 755 "$work/saver"
    mkdir -p "$work/out"
    for locker in i3lock xsecurelock xss-lock; do
      LV_TEST_ROOT=$root bash "$here/lockers_e2e.sh" "$locker" "$work/saver" "$build/tools/x_desk/lumivane-x-desk" \
        "$shim" "$build/tools/logind_standin/lumivane-logind-standin" "$work/out" >"$work/$locker.log" 2>&1
      status=$?
      grep -E '^(result|note)' "$work/$locker.log"
      [ "$status" = 0 ] || { tail -20 "$work/$locker.log"; fail "$locker from the root against the saver"; }
    done
    ;;
  build)
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      "${LV_TRIXIE_BUILD_DEPS[@]}" >>"$work/apt.log" 2>&1 || fail "the build's packages do not install"
    src=$(cd "$here/../.." && pwd)
    mkdir -p "$work/src/.deps"
    tar -C "$src" --exclude=./build --exclude=./.deps --exclude=./dist --exclude=./.git -cf - . |
      tar -C "$work/src" -xf - || fail "cannot copy the source tree"
    cp -r "$src/.deps/wlr-protocols" "$work/src/.deps/" || fail "no layer-shell protocol in .deps (scripts/setup)"
    echo "gcc: $(chroot "$root" gcc -dumpfullversion), cmake: $(chroot "$root" cmake --version | head -n1)"
    # The linux preset as scripts/build configures it; of its targets, what the unit and GL tests
    # run (the whole tree's sources are in them: every test links the saver's core). The full
    # build of the preset takes minutes more on two processors.
    chroot "$root" sh -c "cd '$work/src' && cmake --preset linux" >"$work/build.out" 2>&1 ||
      { tail -30 "$work/build.out"; fail "cmake --preset linux failed on Debian 13"; }
    blddir=$work/src/build/linux
    chroot "$root" ninja -C "$blddir" -t targets all 2>/dev/null | sed 's/: .*//' >"$work/ninja-targets"
    targets=$(chroot "$root" ctest --test-dir "$blddir" --show-only=json-v1 -L '^(unit|gl)$' 2>/dev/null | python3 -c '
import json, os, sys
build, known = sys.argv[1], set(open(sys.argv[2]).read().split())
outputs = set()
for test in json.load(sys.stdin)["tests"]:
    # A test program is a target of its own name; ctest gives no command for one not yet built.
    if test["name"] in known:
        outputs.add(test["name"])
    for arg in test.get("command", []):
        path = arg.split("=", 1)[1] if arg.startswith("-D") and "=" in arg else arg
        if path.startswith(build + "/") and os.path.relpath(path, build) in known:
            outputs.add(os.path.relpath(path, build))
print(" ".join(sorted(outputs)))' "$blddir" "$work/ninja-targets")
    [ -n "$targets" ] || fail "no unit or GL test found in the Debian 13 build"
    chroot "$root" ninja -C "$blddir" lumivane $targets >>"$work/build.out" 2>&1 ||
      { grep -E "error|FAILED" "$work/build.out" | head -20; tail -5 "$work/build.out"; fail "the build failed on Debian 13"; }
    warnings=$(grep -c 'warning:' "$work/build.out")
    [ "$warnings" -eq 0 ] || { grep 'warning:' "$work/build.out" | head; fail "$warnings warnings with GCC 14"; }
    echo "built warning-free: $(grep -c '^\[' "$work/build.out") steps ($(wc -w <<<"$targets") test programs and tools)"
    lv_own_xvfb 150 190 1280x1024x24 || fail "no Xvfb"
    xserver=$LV_OWN_XVFB
    chroot "$root" env DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 HOME=/root \
      ctest --test-dir "$blddir" -L '^(unit|gl)$' >"$work/ctest.out" 2>&1
    status=$?
    grep -E 'tests passed|Failed|\*\*\*' "$work/ctest.out"
    [ "$status" = 0 ] || fail "unit or GL tests failed on Debian 13"
    ;;
  recipes)
    # The README's swayidle lines with the root's swayidle 1.8, swaylock 1.8 and saver, on
    # sway 1.10 (one and two outputs) and on labwc.
    readme=$(cd "$here/../.." && pwd)/README.md
    hack=$root/usr/libexec/xscreensaver/lumivane
    LV_COMPOSITOR_ROOT=$root bash "$here/wayland_recipes_e2e.sh" "$readme" "$hack" ||
      fail "the README's lines on sway 1.10"
    LV_COMPOSITOR_ROOT=$root LV_RECIPES_COMPOSITOR=labwc bash "$here/wayland_recipes_e2e.sh" "$readme" "$hack" 1 ||
      fail "the README's lines on labwc"
    ;;
  lockers)
    # The saver as the lockers' script starts it, but the root's, as the user; the stall shim
    # goes where the root sees it.
    cp "$shim" "$work/stall_shim.so"
    chmod 644 "$work/stall_shim.so"
    cat >"$work/saver" <<EOF
#!/bin/sh
exec chroot "$root" setpriv --reuid=$uid --regid=$gid --clear-groups env -i PATH=/usr/bin:/bin HOME="$user_runtime" \\
  LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR="\$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="\$WAYLAND_DISPLAY" \\
  \${LD_PRELOAD:+LD_PRELOAD=$work/stall_shim.so} \${LV_STALL_AFTER:+LV_STALL_AFTER=\$LV_STALL_AFTER} lumivane "\$@"
EOF
    chmod 755 "$work/saver"
    LV_COMPOSITOR_ROOT=$root bash "$here/wayland_lockers_e2e.sh" "$layout" "$work/saver" "$pointer" \
      "$work/stall_shim.so" || fail "the lockers' cases failed on $layout"
    ;;
  kde)
    lv_own_xvfb 150 190 640x480x24 || fail "no Xvfb"
    xserver=$LV_OWN_XVFB
    kwin6_start || fail "no KWin 6"
    poll 10 policy HasInhibition u 4 >/dev/null 2>&1 || fail "PowerDevil does not answer on KWin's bus"
    kde_env=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_RUNTIME_DIR="$LV_WAYLAND_DIR")
    # The saver on layer-shell: KWin's output is the Xvfb's root.
    launch key "${kde_env[@]}" -- --wayland
    poll 30 x_matches key || fail "KWin: no picture that matches the formula"
    as_user "$kwin_key" 16 >/dev/null || fail "lumivane-kwin-key: KWin refused fake input"
    ended key
    # The KDE Plasma line of docs/wayland.md, its timeout scaled down: swayidle starts the saver.
    line=$(awk '/^- \*\*KDE Plasma\*\*: KWin offers/ { on = 1 } on && /^- / && !/KDE Plasma/ { exit } on' \
      "$here/../../docs/wayland.md" | tr '\n' ' ' | grep -o '`swayidle [^`]*`' | tr -d '`' | tr -s ' ')
    [ "$line" = "swayidle timeout 600 lumivane" ] || fail "docs/wayland.md's KDE line is '$line'"
    idle_from=$(as_user "$kwin_key" 42 | sed -n 's/^pressed at //p')
    [ -n "$idle_from" ] || fail "lumivane-kwin-key did not press"
    # (word splitting of the line is meant: swayidle takes it as its arguments)
    # shellcheck disable=SC2086
    lv_launch_recorded "$work" swayidle chroot "$root" setpriv --reuid="$uid" --regid="$gid" --clear-groups \
      env -i PATH=/usr/bin:/bin HOME="$user_runtime" LIBGL_ALWAYS_SOFTWARE=1 "${kde_env[@]}" \
      ${line/600/2} || fail "swayidle did not start"
    pids+=("$LV_RECORDER" "$started")
    swayidle=$started
    # swayidle's commands leave it (it forks twice): the user's only lumivane is its saver.
    user_saver() { pgrep -u "$uid" -x lumivane >/dev/null; }
    poll 10 user_saver || fail "$line (2 s): no saver within 10 s"
    took=$((($(date +%s%N) - idle_from) / 1000000))
    [ "$took" -ge 1700 ] || fail "$line (2 s): a saver $took ms after the last key"
    echo "$line, with 2 s: a saver $took ms after the last key"
    poll 30 x_matches swayidle >/dev/null || fail "the saver swayidle started shows no picture"
    as_user "$kwin_key" 16 >/dev/null
    poll 3 eval '! user_saver' || fail "a key did not end the saver swayidle started"
    kill "$swayidle"
    # The watcher's running saver: one that ended but is not reaped yet (a zombie) does not count.
    saver_of() { ps -o pid=,stat=,comm= --ppid "$1" | awk '$2 !~ /^Z/ && $3 == "lumivane" { print $1; exit }'; }
    has_saver() { [ -n "$(saver_of "$1")" ]; }
    # The idle watcher beside PowerDevil, a player's hold taken through KWin's
    # org.freedesktop.ScreenSaver: none of its savers while held, one the idle time after the
    # release. First held before the watcher starts (its first question), then taken while it
    # runs (InhibitionsChanged).
    [ -p "$work/client.in" ] || mkfifo "$work/client.in"
    : >"$work/client.out"
    as_user "$inhibit" <"$work/client.in" >"$work/client.out" 2>"$work/client.err" &
    pids+=("$!")
    exec 3>"$work/client.in"
    held() { [ "$(policy HasInhibition u "$1")" = "b true" ]; }
    no_saver_for() {  # no_saver_for SECONDS WHAT
      local until=$(($(date +%s) + $1))
      while [ "$(date +%s)" -lt "$until" ]; do
        [ -z "$(saver_of "$watcher")" ] || fail "$2: a saver started"
        sleep 0.05
      done
      echo "$2: no saver for $1 s"
    }
    wait_saver() {  # wait_saver FROM_NS WHAT: a saver within the idle time and 1 s of FROM_NS
      local took
      poll 6 has_saver "$watcher" || fail "$2: no saver within 6 s"
      took=$((($(date +%s%N) - $1) / 1000000))
      [ "$took" -ge 2700 ] && [ "$took" -le 4000 ] || fail "$2: a saver $took ms after it, with an idle time of 3 s"
      echo "$2: a saver $took ms after it"
    }
    released_saver() {  # released_saver WHAT: the hold released, the saver comes, a key ends it
      local released
      released=$(date +%s%N)
      lv_client_ask release released
      wait_saver "$released" "$1"
      as_user "$kwin_key" 16 >/dev/null
      poll 3 eval '! has_saver "$watcher"' || fail "a key did not end the watcher's saver"
    }
    lv_client_ask inhibit cookie
    poll 10 held 4 || fail "KWin's Inhibit did not reach PowerDevil as a hold of the screen"
    # The watcher as the README's KDE row has it: the autostart entry its command writes, the
    # idle time scaled down.
    row=$(grep '^| KDE Plasma |' "$here/../../README.md" | grep -o '`lumivane --idle-autostart [^`]*`' | tr -d '`')
    [ "$row" = "lumivane --idle-autostart 600" ] || fail "the README's KDE row says '$row'"
    launch autostart XDG_RUNTIME_DIR="$user_runtime" -- ${row#lumivane }
    ended autostart >/dev/null
    entry=$user_runtime/.config/autostart/lumivane-idle.desktop
    exec_line=$(sed -n 's/^Exec=//p' "$entry" 2>/dev/null)
    [[ "$exec_line" =~ ^/usr/[a-z/]*/lumivane\ --idle\ 600$ ]] || fail "$row wrote Exec='$exec_line'"
    echo "$(cat "$work/autostart.out"); Exec=$exec_line"
    set -- ${exec_line/600/3}
    as_user "$kwin_key" 42 >/dev/null
    launch watcher "${kde_env[@]}" DBUS_SESSION_BUS_ADDRESS="$kde_bus" -- "${@:2}"
    watcher=$started
    poll 10 grep -q 'lumivane: watching' "$work/watcher.err" || fail "the watcher: no 'watching' line"
    # What the README says of KDE Plasma: KWin's idle protocol, and KWin's own
    # org.freedesktop.ScreenSaver left to it.
    grep -q 'watching Wayland (ext-idle-notify-v1)' "$work/watcher.err" &&
      grep -q 'org.freedesktop.ScreenSaver is served by another program' "$work/watcher.err" ||
      fail "the watcher on KDE: $(cat "$work/watcher.err")"
    no_saver_for 6 "held (ScreenSaver.Inhibit through KWin) when the watcher started, idle 3 s"
    released_saver "the hold released"
    lv_client_ask inhibit cookie
    poll 10 held 4 || fail "the second hold did not reach PowerDevil"
    as_user "$kwin_key" 42 >/dev/null
    no_saver_for 6 "held while the watcher runs, idle 3 s"
    released_saver "the hold released again"
    # A hold of sleep alone (org.freedesktop.PowerManagement.Inhibit, which PowerDevil serves)
    # keeps the machine awake, not the screen: the saver comes.
    lv_client_ask sleep cookie
    poll 10 held 1 || fail "PowerDevil did not take the hold of sleep"
    held 4 && fail "a hold of sleep alone holds the screen at PowerDevil"
    # (the tool gives the time it pressed the key, after its pause)
    input=$(as_user "$kwin_key" 42 | sed -n 's/^pressed at //p')
    [ -n "$input" ] || fail "lumivane-kwin-key did not press"
    wait_saver "$input" "a hold of sleep alone held, from the last key"
    as_user "$kwin_key" 16 >/dev/null
    poll 3 eval '! has_saver "$watcher"' || fail "a key did not end the watcher's saver"
    # PowerDevil's holds go with it; one started after the watcher is followed.
    lv_client_ask inhibit cookie
    poll 10 held 4 || fail "the third hold did not reach PowerDevil"
    as_user "$kwin_key" 42 >/dev/null
    kill "$powerdevil"
    left=$(date +%s%N)
    wait_saver "$left" "PowerDevil gone while it held"
    as_user "$kwin_key" 16 >/dev/null
    poll 3 eval '! has_saver "$watcher"' || fail "a key did not end the watcher's saver"
    chroot "$root" setpriv --reuid="$uid" --regid="$gid" --clear-groups env -i PATH=/usr/bin:/bin \
      HOME="$LV_WAYLAND_DIR" XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" DBUS_SESSION_BUS_ADDRESS="$kde_bus" \
      WAYLAND_DISPLAY="$WAYLAND_DISPLAY" QT_QPA_PLATFORM=wayland /usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil \
      >>"$LV_WAYLAND_DIR/powerdevil.log" 2>&1 &
    pids+=("$!")
    poll 10 policy HasInhibition u 4 >/dev/null 2>&1 || fail "PowerDevil did not start again"
    lv_client_ask inhibit cookie
    poll 10 held 4 || fail "a hold did not reach the PowerDevil started again"
    as_user "$kwin_key" 42 >/dev/null
    no_saver_for 6 "held at a PowerDevil started after the watcher, idle 3 s"
    kill "$watcher"
    # KDE's own lock (org.freedesktop.ScreenSaver.Lock, served by KWin) over the saver: it
    # steps aside, with its line; then, locked first, no saver starts.
    launch lock "${kde_env[@]}" -- --wayland
    poll 30 x_matches lock >/dev/null || fail "KWin: no picture before the lock"
    locked_at=$(date +%s%N)
    as_user busctl --user call org.freedesktop.ScreenSaver /ScreenSaver org.freedesktop.ScreenSaver Lock ||
      fail "KWin refused Lock"
    ended lock >/dev/null
    grep -q 'the saver steps aside' "$work/lock.err" || fail "the saver ended under KDE's lock without its line"
    echo "KDE's lock: the saver ended $((($(cat "$work/lock.ended") - locked_at) / 1000000)) ms after Lock:" \
      "$(grep -v Plane001 "$work/lock.err")"
    [ "$(as_user busctl --user call org.freedesktop.ScreenSaver /ScreenSaver org.freedesktop.ScreenSaver GetActive)" = \
      "b true" ] || fail "KWin says it is not locked"
    launch locked "${kde_env[@]}" -- --wayland
    ended locked >/dev/null
    grep -q 'does not start' "$work/locked.err" || fail "locked first: $(cat "$work/locked.err")"
    echo "locked first: $(grep -v Plane001 "$work/locked.err")"
    ;;
  *)
    echo "unknown scenario $scenario"
    exit 2
    ;;
esac
pass "$scenario"
