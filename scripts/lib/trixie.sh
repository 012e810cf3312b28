# Sourced: a clean Debian 13 (trixie) root under .deps/, where the suite installs the package
# built here and runs it on the libraries and compositors that release ships (GLFW 3.4,
# Mesa 25, sway 1.10, labwc). Made once by debootstrap from the Debian archive apt already
# uses here; runs start from a fresh overlay of it, so the root itself never changes.

# The root's programs. The saver's own libraries are only downloaded: the test installs the
# package with apt, which must bring them itself, as on a user's machine.
LV_TRIXIE_PACKAGES=(
  # Mesa's software renderer for GLX and EGL.
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0
  # Compositors, their Xwayland, the locker and idle daemon of the README's lines.
  sway swaylock swayidle labwc xwayland
  # GNOME 48's compositor, where the saver draws through Xwayland.
  mutter
  # X11 lockers, and the daemon that runs the saver as its hack.
  xscreensaver i3lock xsecurelock xss-lock
  # KDE Plasma 6's compositor and power manager, which keeps the desktop's holds, with the
  # session bus they run on, Qt's Wayland platform (PowerDevil and the lock greeter are
  # Wayland clients) and the layer-shell module the greeter needs.
  kwin-wayland powerdevil qt6-wayland layer-shell-qt dbus
)
LV_TRIXIE_DOWNLOADS=(libglfw3 libgl1 libxft2 libopenal1 libpng16-16t64 libxss1 libxtst6 libxrandr2
  libwayland-client0 libwayland-egl1 libegl1 libsystemd0 libxi6 fonts-dejavu-core)
# What the Linux build needs there, also only downloaded: the build's test installs it into
# its own copy of the root.
LV_TRIXIE_BUILD_DEPS=(build-essential cmake ninja-build pkg-config file libglfw3-dev libgl-dev libegl-dev
  libx11-dev libxrandr-dev libxft-dev libxss-dev libxtst-dev libxi-dev libsystemd-dev libwayland-dev
  wayland-protocols plasma-wayland-protocols libopenal-dev libpng-dev libtinyobjloader-dev googletest libbenchmark-dev
  fonts-dejavu-core)
# The arm64 side (Raspberry Pi OS trixie's base): the root also takes arm64 packages
# (multiarch), and the machine's arm64 drivers and every arm64 library the package needs are
# downloaded, so that apt installs the arm64 package there too. Nothing arm64 runs but under
# qemu-user, which the tests call by name: dpkg and apt stay the root's own.
LV_TRIXIE_ARM64_DOWNLOADS=(libgl1-mesa-dri libglx-mesa0 libegl-mesa0 libglfw3 libgl1 libegl1 libxft2 libopenal1
  libpng16-16t64 libxss1 libxtst6 libxrandr2 libxext6 libwayland-client0 libwayland-egl1 libsystemd0 libxi6)
# Raised whenever the lists above change, so that an older root is made again.
LV_TRIXIE_STAMP=8

lv_trixie_root() { echo "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/.deps/trixie-amd64"; }

# lv_trixie_archive KIND: the address of Debian's archive (KIND main) or of its security
# archive (KIND security) as this machine's apt sources give it.
lv_trixie_archive() {
  local want=$1 uri
  for uri in $(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null) \
    $(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null); do
    case "$want:$uri" in
      security:*security*) echo "$uri"; return 0 ;;
      main:*security*) ;;
      main:*) echo "$uri"; return 0 ;;
    esac
  done
  return 1
}

# lv_trixie_enter ROOT STAMP ARGS...: for a test script: fails when ROOT is not made (or made
# from older lists), else runs the script again with ARGS in a mount namespace of its own, so
# that the overlays and mounts it makes go with it.
lv_trixie_enter() {
  local root=$1 stamp=$2
  shift 2
  if [ "$(cat "$root/.lumivane-ready" 2>/dev/null)" != "$stamp" ]; then
    echo "FAIL: nothing made at $root yet: scripts/setup makes it"
    exit 1
  fi
  [ -n "${LV_TRIXIE_NS:-}" ] && return 0
  LV_TRIXIE_NS=1 exec unshare -m --propagation private bash "$0" "$@"
}

# lv_in_root ROOT COMMAND...: COMMAND in ROOT with /proc, /sys and /dev mounted in a private
# mount namespace, so nothing stays mounted when it ends.
lv_in_root() {
  local root=$1
  shift
  unshare -m --propagation private bash -c '
    root=$1; shift
    mount -t proc proc "$root/proc" && mount --rbind /sys "$root/sys" && mount --rbind /dev "$root/dev" &&
      cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
    exec chroot "$root" "$@"' lv-in-root "$root" "$@"
}

# lv_trixie_setup: makes the root when it is missing or older than this script's lists.
lv_trixie_setup() {
  local root main security tmp
  root=$(lv_trixie_root)
  [ "$(cat "$root/.lumivane-ready" 2>/dev/null)" = "$LV_TRIXIE_STAMP" ] && return 0
  main=$(lv_trixie_archive main) || { echo "setup: no Debian archive in apt's sources" >&2; return 1; }
  security=$(lv_trixie_archive security) || security=""
  tmp=$root.new
  rm -rf "$tmp" "$root"
  echo "setup: making a Debian 13 root in $root"
  debootstrap --variant=minbase trixie "$tmp" "$main" >"$tmp.log" 2>&1 || {
    tail -20 "$tmp.log" >&2
    echo "setup: debootstrap of trixie failed; log in $tmp.log" >&2
    return 1
  }
  {
    printf 'Types: deb\nURIs: %s\nSuites: trixie trixie-updates\nComponents: main\n' "$main"
    printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
    if [ -n "$security" ]; then
      printf '\nTypes: deb\nURIs: %s\nSuites: trixie-security\nComponents: main\n' "$security"
      printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
    fi
  } >"$tmp/etc/apt/sources.list.d/debian.sources"
  rm -f "$tmp/etc/apt/sources.list"
  # Downloaded packages stay in the root, so that the tests' installs need no network.
  rm -f "$tmp/etc/apt/apt.conf.d/docker-clean"
  echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$tmp/etc/apt/apt.conf.d/90keep"
  if ! lv_in_root "$tmp" env DEBIAN_FRONTEND=noninteractive sh -c "
      dpkg --add-architecture arm64 &&
      apt-get update -qq &&
      apt-get install -y -qq --no-install-recommends ${LV_TRIXIE_PACKAGES[*]} &&
      apt-get install -y -qq --no-install-recommends --download-only ${LV_TRIXIE_ARM64_DOWNLOADS[*]/%/:arm64} &&
      apt-get install -y -qq --no-install-recommends --download-only ${LV_TRIXIE_DOWNLOADS[*]} &&
      apt-get install -y -qq --no-install-recommends --download-only ${LV_TRIXIE_BUILD_DEPS[*]}" \
      >>"$tmp.log" 2>&1; then
    tail -20 "$tmp.log" >&2
    echo "setup: installing into the trixie root failed; log in $tmp.log" >&2
    return 1
  fi
  echo "$LV_TRIXIE_STAMP" >"$tmp/.lumivane-ready"
  mv "$tmp" "$root"
  rm -f "$tmp.log"
}

# lv_trixie_purge ROOT PACKAGE LOG: for a test script: purges PACKAGE in ROOT (apt's output to
# LOG), then says in one line how many of its paths it had, or what is left of them, and fails
# where anything is.
lv_trixie_purge() {
  local root=$1 package=$2 log=$3 files f left=""
  files=$(chroot "$root" dpkg-query -L "$package" 2>/dev/null) || { echo "dpkg knows no $package"; return 1; }
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y "$package" >>"$log" 2>&1 ||
    { echo "apt-get purge $package failed"; return 1; }
  while IFS= read -r f; do
    [ -n "$f" ] && [ -e "$root$f" ] && [ ! -d "$root$f" ] && left="$left $f"
  done <<<"$files"
  [ -z "$left" ] || { echo "left after the purge:$left"; return 1; }
  [ -z "$(chroot "$root" dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -v not-installed)" ] ||
    { echo "dpkg still knows $package"; return 1; }
  echo "purged: none of its $(grep -c . <<<"$files") paths' files is left"
}
