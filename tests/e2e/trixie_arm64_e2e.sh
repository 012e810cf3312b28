#!/usr/bin/env bash
# The arm64 package built here, unpacked over Debian 13's arm64 libraries (GLFW 3.4, Mesa 25:
# scripts/lib/trixie.sh unpacks them) and run under qemu-aarch64 on this run's display, as the
# arm64 suite runs its programs: full screen matches the formula, and a key ends it with 0.
#   trixie_arm64_e2e.sh ARM64_BUILD MATCH
# ARM64_BUILD is the linux-arm64 preset's build folder (cpack packs it), MATCH the native
# lumivane-match-shot. The package's own install by apt is checked on amd64 (trixie_e2e.sh):
# the two packages declare the same dependencies, and an arm64 apt needs arm64 programs to run.
set -u
build=$1 match=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../../scripts/lib/trixie.sh"

base=$(lv_trixie_arm64_root)
lv_trixie_enter "$base" "$LV_TRIXIE_ARM64_STAMP" "$@"

work=$(mktemp -d)
root=$(mktemp -d /tmp/lv-trixie-arm64.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  umount "$root" 2>/dev/null || umount -l "$root" 2>/dev/null
  rmdir "$root" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/run.err" ] && { echo "--- standard error"; tail -10 "$work/run.err"; }
  exit 1
}

mkdir -p "$work/upper" "$work/overlay-work"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay-work" "$root" ||
  fail "cannot mount an overlay of the arm64 libraries"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { tail -20 "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/cpack/lumivane_*_arm64.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "cpack made no arm64 package"
# Every library package it names is among those unpacked.
for dep in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g'); do
  case "$dep" in libc6 | libgcc-s1 | libstdc++6 | libx11-6 | libxcb1) continue ;; esac  # the base's own
  printf '%s\n' "${LV_TRIXIE_ARM64_PACKAGES[@]}" | grep -qx "$dep" || fail "the package needs $dep, not unpacked"
done
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
hack=$root/usr/libexec/xscreensaver/lumivane
[ -x "$hack" ] || fail "no hack in the package"

[ -n "${DISPLAY:-}" ] || fail "no display (the arm64 suite runs on an Xvfb of its own)"
geometry=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\).*/\1/p')
export LIBGL_ALWAYS_SOFTWARE=1
launched_at=$(date +%s%N)
lv_launch_recorded "$work" run qemu-aarch64 -L "$root" "$hack" /s || fail "it did not start"
pids+=("$LV_RECORDER" "$started")
shows_effect() {
  import -window root "$work/shot.png" 2>/dev/null &&
    line=$("$match" "$work/shot.png" --max-time $((($(date +%s%N) - launched_at) / 1000000000 + 2)))
}
# Under the emulator the first frame takes seconds.
poll 90 shows_effect || fail "full screen ($geometry): no picture that matches the formula"
echo "full screen, $geometry: $line"
# The emulator maps the libraries it loads: Debian 13's, not this machine's arm64 ones.
glfw=$(grep -o '/[^ ]*libglfw\.so[^ ]*' "/proc/$started/maps" | sort -u | head -n1)
[[ "$glfw" == "$root"/*libglfw.so.3.4* ]] || fail "GLFW loaded from '$glfw', not from Debian 13's"
echo "GLFW from Debian 13: ${glfw#"$root"}"
t0=$(date +%s%N)
xdotool key q
poll 15 test -s "$work/run.status" || fail "a key did not end it"
[ "$(cat "$work/run.status")" = "code 0" ] || fail "it ended by $(cat "$work/run.status")"
echo "a key ended it with 0 after $((($(cat "$work/run.ended") - t0) / 1000000)) ms"
echo "ok: arm64 on Debian 13"
