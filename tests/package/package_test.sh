#!/usr/bin/env bash
# The release packages, built with CPack as scripts/package builds them.
#   package_test.sh deb VERSION LINUX_BUILD OUT_DIR ARCH [LAUNCHER...]
#     The Debian package for ARCH (amd64, arm64): its name, control fields and exact file
#     list, unpacked into a scratch root with dpkg -x: the stripped hack for that machine, the
#     paths xscreensaver and man read, the command on the PATH, the desktop entry
#     (desktop-file-validate), the installed hack answering --help and --version (through
#     LAUNCHER, an emulator, when given); lintian when installed.
#   package_test.sh zip VERSION WINDOWS_BUILD OUT_DIR MATCH_TOOL
#     The Windows zip: its exact listing, a 32-bit GUI lumivane.scr and a 64-bit one in x64/
#     whose version resources carry VERSION, README.txt, LICENSE.txt and NOTICES.txt with
#     Windows line ends; then each unzipped saver under Wine with "/s" through the screenshot
#     check (the 32-bit one where this kernel runs 32-bit programs). WINDOWS_BUILD is the
#     32-bit build; the 64-bit one is beside it with "64" added. Exits 77 (skipped) when
#     either Windows build is not there.
set -u
mode=$1 version=$2 build=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
root_dir=$(cd "$here/../.." && pwd)
cpack=${CPACK:-cpack} cmake=${CMAKE:-cmake}
failures=0

fail() { echo "FAIL ($mode): $*"; failures=$((failures + 1)); }
# To standard error: it also ends the command substitutions that return paths.
die() { echo "FAIL ($mode): $*" >&2; exit 1; }

# Builds one package with CPack into a scratch folder and prints its path.
build_package() {  # build_package GENERATOR NAME
  local dir=$out/$mode
  rm -rf "$dir/cpack" "$dir/root" "$dir/unzipped" "$dir/e2e"
  mkdir -p "$dir"
  if ! "$cpack" --config "$build/CPackConfig.cmake" -G "$1" -B "$dir/cpack" >"$dir/cpack.log" 2>&1; then
    tail -30 "$dir/cpack.log" >&2
    die "cpack -G $1 failed"
  fi
  [ -f "$dir/cpack/$2" ] || { ls "$dir/cpack" >&2; die "cpack made no $2"; }
  echo "$dir/cpack/$2"
}

check_deb() {
  local arch=$1 deb root listing expected field value machine
  shift
  local launcher=("$@")
  case "$arch" in
    amd64) machine=x86-64 ;;
    arm64) machine="ARM aarch64" ;;
    *) die "unknown architecture $arch" ;;
  esac
  deb=$(build_package DEB "lumivane_${version}_$arch.deb") || exit 1
  echo "built $(basename "$deb")"

  # Control fields: the binary's libraries found by shlibdeps (X11's, RandR's, Wayland's, sd-bus
  # and XInput 2 for the idle watcher, MIT-SCREEN-SAVER and RECORD for a locker's signs), Xft
  # for the About window and GL for the Wayland shell (opened at run time), xscreensaver
  # recommended.
  while IFS='|' read -r field value; do
    [[ "$(dpkg-deb -f "$deb" "$field")" =~ $value ]] || fail "control field $field: '$(dpkg-deb -f "$deb" "$field")' does not match '$value'"
  done <<EOT
Package|^lumivane$
Version|^${version//./\\.}$
Architecture|^$arch$
Depends|(^|, )libc6 \(>= [^)]+\)(,|$)
Depends|(^|, )libglfw3 \(>= [^)]+\)(,|$)
Depends|(^|, )libx11-6( \([^)]+\))?(,|$)
Depends|(^|, )libxft2( \([^)]+\))?(,|$)
Depends|(^|, )libxrandr2( \([^)]+\))?(,|$)
Depends|(^|, )libgl1( \([^)]+\))?(,|$)
Depends|(^|, )libwayland-client0 \(>= [^)]+\)(,|$)
Depends|(^|, )libwayland-egl1 \(>= [^)]+\)(,|$)
Depends|(^|, )libegl1( \([^)]+\))?(,|$)
Depends|(^|, )libsystemd0 \(>= [^)]+\)(,|$)
Depends|(^|, )libxext6( \([^)]+\))?(,|$)
Depends|(^|, )libxi6( \([^)]+\))?(,|$)
Depends|(^|, )libxss1( \([^)]+\))?(,|$)
Depends|(^|, )libxtst6( \([^)]+\))?(,|$)
Recommends|^xscreensaver$
Section|^x11$
Description|^3D screensaver
EOT

  # Exactly these entries (directories as dpkg lists them): nothing stray from tools or tests.
  listing=$(dpkg-deb -c "$deb" | awk '{ p = $6; if ($7 == "->") p = p " -> " $8; print p " (" substr($1, 1, 1) ")" }' | sort)
  expected=$(sort <<'EOT'
./usr/ (d)
./usr/bin/ (d)
./usr/bin/lumivane -> ../libexec/xscreensaver/lumivane (l)
./usr/libexec/ (d)
./usr/libexec/xscreensaver/ (d)
./usr/libexec/xscreensaver/lumivane (-)
./usr/share/ (d)
./usr/share/applications/ (d)
./usr/share/applications/screensavers/ (d)
./usr/share/applications/screensavers/lumivane.desktop (-)
./usr/share/doc/ (d)
./usr/share/doc/lumivane/ (d)
./usr/share/doc/lumivane/changelog.gz (-)
./usr/share/doc/lumivane/copyright (-)
./usr/share/man/ (d)
./usr/share/man/man6/ (d)
./usr/share/man/man6/lumivane.6.gz (-)
./usr/share/xscreensaver/ (d)
./usr/share/xscreensaver/config/ (d)
./usr/share/xscreensaver/config/lumivane.xml (-)
EOT
)
  [ "$listing" = "$expected" ] || fail "package contents differ:
$(diff <(echo "$expected") <(echo "$listing"))"
  dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print "  not owned by root: " $0 } END { exit bad }' ||
    fail "files not owned by root"

  root=$out/$mode/root
  dpkg-deb -x "$deb" "$root" || die "dpkg -x failed"
  local hack=$root/usr/libexec/xscreensaver/lumivane
  [ -x "$hack" ] && file -b "$hack" | grep -q "^ELF 64-bit.*, $machine," ||
    fail "the hack is not an $machine executable: $(file -b "$hack")"
  file -b "$hack" | grep -q 'not stripped' && fail "the hack is not stripped"
  [ "$(readlink -f "$root/usr/bin/lumivane")" = "$(readlink -f "$hack")" ] || fail "/usr/bin/lumivane does not lead to the hack"
  gzip -t "$root/usr/share/man/man6/lumivane.6.gz" && zcat "$root/usr/share/man/man6/lumivane.6.gz" |
    grep -q "^\.TH LUMIVANE 6 .*\"Lumivane $version\"" || fail "the manual is not a gzipped page 6 of version $version"
  zcat "$root/usr/share/doc/lumivane/changelog.gz" | head -1 | grep -q "^lumivane ($version) " ||
    fail "the changelog's first entry is not version $version"
  grep -q '<screensaver name="lumivane"' "$root/usr/share/xscreensaver/config/lumivane.xml" ||
    fail "the settings entry does not name the hack"

  # The entry that mate-screensaver lists: valid, and starting the hack as lockers do.
  local desktop=$root/usr/share/applications/screensavers/lumivane.desktop
  if ! command -v desktop-file-validate >/dev/null; then
    echo "desktop-file-validate: not installed (scripts/setup installs desktop-file-utils), not run"
  elif desktop-file-validate "$desktop" >"$out/$mode/desktop.txt" 2>&1; then
    echo "desktop-file-validate: no errors$( [ -s "$out/$mode/desktop.txt" ] && echo ', it says:')"
    sed "s|^$root||" "$out/$mode/desktop.txt"
  else
    cat "$out/$mode/desktop.txt"
    fail "desktop-file-validate reports errors"
  fi
  grep -qx 'Exec=lumivane --root' "$desktop" && grep -qx 'Categories=Screensaver;' "$desktop" ||
    fail "the desktop entry does not start 'lumivane --root' as a Screensaver"

  # The installed hack itself, run by hand through its command on the PATH.
  local help code before=$failures
  help=$("${launcher[@]}" "$root/usr/bin/lumivane" --help 2>&1); code=$?
  [ "$code" = 0 ] || fail "lumivane --help exit code $code"
  for option in --root --window-id --fps --delay --scale --speed --idle --idle-autostart --help --version; do
    grep -q -- "$option" <<<"$help" || fail "--help does not list $option"
  done
  local said
  said=$("${launcher[@]}" "$root/usr/bin/lumivane" --version 2>&1)
  [ "$said" = "lumivane $version" ] || fail "--version says '$said', not 'lumivane $version'"
  [ "$failures" = "$before" ] &&
    echo "installed hack${launcher[0]:+ under ${launcher[*]}}: --help lists its options, --version says $version"

  if command -v lintian >/dev/null; then
    # --fail-on error: a warning is reported but passes; an error fails.
    # (Its note about running as root is about lintian itself, not the package.)
    if lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' >"$out/$mode/lintian.txt"
       [ "${PIPESTATUS[0]}" = 0 ]; then
      echo "lintian: no errors$( [ -s "$out/$mode/lintian.txt" ] && echo ', it says:')"
      cat "$out/$mode/lintian.txt"
    else
      cat "$out/$mode/lintian.txt"
      fail "lintian reports errors"
    fi
  else
    echo "lintian: not installed (scripts/setup installs it), not run"
  fi
}

check_zip() {
  local match=$1 zip top listing expected unzipped info key
  if [ ! -f "$build/CPackConfig.cmake" ] || [ ! -f "$build/src/lumivane.scr" ]; then
    echo "SKIP: the Windows build is not in $build (scripts/build windows)"
    exit 77
  fi
  local build64=${build}64
  if [ ! -f "$build64/src/lumivane.scr" ]; then
    echo "SKIP: the 64-bit Windows build is not in $build64 (scripts/build windows64)"
    exit 77
  fi
  # CPack packs what is built: bring both savers up to date first, as scripts/package does
  # (nothing to do after scripts/test's builds).
  mkdir -p "$out/$mode"
  for b in "$build" "$build64"; do
    if ! "$cmake" --build "$b" --target lumivane >"$out/$mode/build.log" 2>&1; then
      tail -20 "$out/$mode/build.log"
      die "the Windows build of lumivane.scr in $b failed"
    fi
  done
  top=lumivane-$version-win32
  zip=$(build_package ZIP "$top.zip") || exit 1
  echo "built $(basename "$zip")"
  # The files; zip writers differ in which folders they list as entries of their own.
  listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
  expected=$(printf '%s\n' "$top/README.txt" "$top/LICENSE.txt" "$top/NOTICES.txt" "$top/lumivane.scr" \
    "$top/x64/lumivane.scr" | sort)
  [ "$listing" = "$expected" ] ||
    fail "zip contents differ:
$(diff <(echo "$expected") <(echo "$listing"))"

  unzipped=$out/$mode/unzipped
  mkdir -p "$unzipped"
  unzip -q "$zip" -d "$unzipped" || die "unzip failed"
  local scr=$unzipped/$top/lumivane.scr scr64=$unzipped/$top/x64/lumivane.scr numeric
  numeric=$(awk -F. '{ for (i = 1; i <= 4; i++) printf "%s%d", (i > 1 ? "." : ""), ($i == "" ? 0 : $i) }' <<<"$version")
  for entry in "$scr|PE32|i386" "$scr64|PE32+|x86-64"; do
    IFS='|' read -r file format machine <<<"$entry"
    info=$(perl "$here/pe_info.pl" "$file") || die "cannot read ${file#"$unzipped/"}'s headers"
    echo "${file#"$unzipped/$top/"}:"
    echo "$info" | sed 's/^/  /'
    while IFS='|' read -r key value; do
      grep -qxF "$key$value" <<<"$info" || fail "${file#"$unzipped/$top/"}: no '$key$value'"
    done <<EOT
format |$format
machine |$machine
subsystem |2
file-version |$numeric
product-version |$numeric
string FileVersion=|$version
string ProductVersion=|$version
string OriginalFilename=|lumivane.scr
EOT
    # The application manifest: what Windows runs it as, on which versions, at which DPI.
    local manifest part
    manifest=$(grep '^manifest ' <<<"$info") || fail "${file#"$unzipped/$top/"}: no application manifest"
    for part in 'level="asInvoker"' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
      '>PerMonitorV2, PerMonitor<' '>true/pm<' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
      grep -qF -- "$part" <<<"$manifest" || fail "${file#"$unzipped/$top/"}: the manifest has no $part"
    done
  done

  local doc
  for doc in README LICENSE NOTICES; do
    [ -s "$unzipped/$top/$doc.txt" ] || fail "no $doc.txt"
    ! grep -q -v $'\r$' "$unzipped/$top/$doc.txt" || fail "$doc.txt does not end every line with CR LF"
  done
  for word in Install SysWOW64 System32 'x64\lumivane.scr' 64-bit Remove MIT "$version" "lumivane-$version-setup.exe"; do
    grep -qF "$word" "$unzipped/$top/README.txt" || fail "README.txt does not mention $word"
  done
  grep -qF "MIT License" "$unzipped/$top/LICENSE.txt" && grep -qF "The Lumivane developers" "$unzipped/$top/LICENSE.txt" ||
    fail "LICENSE.txt is not the MIT licence of The Lumivane developers"
  for word in "Camilla L" "zlib" "winpthreads" "Lockless Inc." "GCC Runtime Library Exception"; do
    grep -qF "$word" "$unzipped/$top/NOTICES.txt" || fail "NOTICES.txt does not mention $word"
  done

  # Each saver from the zip, full screen under Wine: the 64-bit one on every host, the
  # 32-bit one where this kernel runs 32-bit programs.
  . "$root_dir/scripts/lib/wine.sh"
  for entry in "64|$scr64" "32|$scr"; do
    IFS='|' read -r bits file <<<"$entry"
    if [ "$bits" = 32 ] && ! lv_i386_runs; then
      echo "NOT RUN: the 32-bit lumivane.scr under Wine with /s: this kernel runs no 32-bit programs (its headers were checked above)"
      continue
    fi
    bash "$root_dir/tests/e2e/saver_e2e.sh" keys "$match" "$out/$mode/e2e$bits" "$root_dir/scripts/wine-run" "$file" ||
      fail "the unzipped $bits-bit lumivane.scr under Wine with /s"
  done
}

case "$mode" in
  deb) check_deb "${@:5}" ;;
  zip) check_zip "${5:?match tool}" ;;
  *) die "unknown mode" ;;
esac
[ "$failures" = 0 ] || exit 1
echo "PASS ($mode)"
