#!/usr/bin/env bash
# The arm64 package built here, installed with apt into a fresh copy of the Debian 13 root
# (Raspberry Pi OS trixie's base: GLFW 3.4, Mesa 25), which takes arm64 packages beside its own
# (scripts/lib/trixie.sh), and run there under qemu-aarch64 on this run's display, as the arm64
# suite runs its programs: full screen matches the formula, a key ends it with 0, and purged,
# none of its files is left.
#   trixie_arm64_e2e.sh ARM64_BUILD MATCH
# ARM64_BUILD is the linux-arm64 preset's build folder (cpack packs it), MATCH the native
# lumivane-match-shot. apt and dpkg are the root's amd64 ones (arm64 programs start here only
# under qemu-user, called by name); what they install for arm64 is what an arm64 machine gets.
set -u
build=$1 match=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../../scripts/lib/trixie.sh"

base=$(lv_trixie_root)
lv_trixie_enter "$base" "$LV_TRIXIE_STAMP" "$@"

work=$(mktemp -d)
root=$(mktemp -d /tmp/lv-trixie-arm64.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  umount -R "$root" 2>/dev/null || umount -R -l "$root" 2>/dev/null
  rmdir "$root" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work/run.err" "$work/apt.log"; do [ -s "$f" ] && { echo "--- $f"; tail -10 "$f"; }; done
  exit 1
}

mkdir -p "$work/upper" "$work/overlay-work"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay-work" "$root" ||
  fail "cannot mount an overlay of the root"
mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" || fail "cannot mount /proc and /dev in the root"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { tail -20 "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/cpack/lumivane_*_arm64.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "cpack made no arm64 package"
# The machine's own arm64 drivers, and the package with apt alone (what they need was
# downloaded when the root was made).
cp "$deb" "$root/tmp/" || fail "cannot copy the package into the root"
drivers=(libgl1-mesa-dri:arm64 libglx-mesa0:arm64 libegl-mesa0:arm64)
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "${drivers[@]}" "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  fail "apt-get install ./$(basename "$deb") failed in the Debian 13 root"
glfw=$(chroot "$root" dpkg-query -W -f='${Version}' libglfw3:arm64 2>/dev/null)
[[ "$glfw" == 3.4* ]] || fail "the root's arm64 GLFW is '$glfw', not 3.4"
echo "installed $(basename "$deb") with libglfw3:arm64 $glfw"
saver=$root/usr/bin/lumivane
[ -x "$saver" ] || fail "no /usr/bin/lumivane in the package"

[ -n "${DISPLAY:-}" ] || fail "no display (the arm64 suite runs on an Xvfb of its own)"
geometry=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\).*/\1/p')
export LIBGL_ALWAYS_SOFTWARE=1
launched_at=$(date +%s%N)
lv_launch_recorded "$work" run qemu-aarch64 -L "$root" "$saver" /s || fail "it did not start"
pids+=("$LV_RECORDER" "$started")
shows_effect() {
  import -window root "$work/shot.png" 2>/dev/null &&
    line=$("$match" "$work/shot.png" --max-time $((($(date +%s%N) - launched_at) / 1000000000 + 2)))
}
# Under the emulator the first frame takes seconds.
poll 90 shows_effect || fail "full screen ($geometry): no picture that matches the formula"
echo "full screen, $geometry: $line"
# The emulator maps the libraries it loads: the ones apt installed, not this machine's arm64
# ones.
glfw=$(grep -o '/[^ ]*libglfw\.so[^ ]*' "/proc/$started/maps" | sort -u | head -n1)
[[ "$glfw" == "$root"/*libglfw.so.3.4* ]] || fail "GLFW loaded from '$glfw', not from Debian 13's"
echo "GLFW from Debian 13: ${glfw#"$root"}"
t0=$(date +%s%N)
xdotool key q
poll 15 test -s "$work/run.status" || fail "a key did not end it"
[ "$(cat "$work/run.status")" = "code 0" ] || fail "it ended by $(cat "$work/run.status")"
echo "a key ended it with 0 after $((($(cat "$work/run.ended") - t0) / 1000000)) ms"

# Removed, nothing of it is left.
said=$(lv_trixie_purge "$root" lumivane:arm64 "$work/apt.log") || fail "$said"
echo "$said"
echo "ok: arm64 on Debian 13"
