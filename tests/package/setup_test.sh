#!/usr/bin/env bash
# The Windows setup program, built with makensis as scripts/package builds it, run under Wine
# in each of the project's prefixes as a user would run it:
#   setup_test.sh VERSION WINDOWS_BUILD OUT_DIR MATCH_TOOL
# - its headers: a 32-bit GUI program with the savers' version and a manifest that asks for
#   administrator rights and declares per-monitor DPI awareness;
# - 64-bit prefix: "/S" puts the PE32+ saver into system32 and nothing into syswow64; the
#   32-bit prefix: the PE32 saver into system32; each time the Uninstall entry and the user's
#   SCRNSAVE.EXE are there, the installed saver runs "/s" and shows the effect, installing
#   again leaves one entry, and the uninstaller with "/S" leaves no file, no key and
#   SCRNSAVE.EXE reset (kept where the user has since chosen another saver);
# - a truncated setup.exe refuses to start and changes nothing; without administrator rights
#   (the installer's own check, built with the answer forced: every Wine user is one) it
#   refuses with status 740 and changes nothing.
# Each listing (files and registry values) is printed before, after install and after
# uninstall. Exits 77 (skipped) when a Windows build is not there.
set -u
version=$1 build=$2 out=$3 match=$4
mkdir -p "$out" && out=$(cd "$out" && pwd)  # makensis writes relative to its script
here=$(cd "$(dirname "$0")" && pwd)
root_dir=$(cd "$here/../.." && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

for f in "$build/setup.nsi" "$build/src/lumivane.scr" "${build}64/src/lumivane.scr"; do
  [ -f "$f" ] || { echo "SKIP: $f is not built (scripts/build windows windows64)"; exit 77; }
done
command -v makensis >/dev/null || die "makensis is not installed (scripts/setup installs nsis)"
. "$root_dir/scripts/lib/wine.sh"

# The installer, and a twin that finds no administrator rights.
mkdir -p "$out/setup"
setup=$out/setup/lumivane-$version-setup.exe
refusing=$out/setup/refusing/lumivane-$version-setup.exe
mkdir -p "$(dirname "$refusing")"
makensis -V2 -DOUTFILE="$setup" "$build/setup.nsi" >"$out/setup/makensis.log" 2>&1 ||
  { cat "$out/setup/makensis.log"; die "makensis failed"; }
makensis -V2 -DOUTFILE="$refusing" -DFORCED_ACCOUNT_TYPE=User "$build/setup.nsi" >>"$out/setup/makensis.log" 2>&1 ||
  die "makensis (forced account type) failed"
numeric=$(awk -F. '{ for (i = 1; i <= 4; i++) printf "%s%d", (i > 1 ? "." : ""), ($i == "" ? 0 : $i) }' <<<"$version")
info=$(perl "$here/pe_info.pl" "$setup") || die "cannot read setup.exe's headers"
echo "setup.exe:"
grep -v '^manifest' <<<"$info" | sed 's/^/  /'
for line in "format PE32" "subsystem 2" "file-version $numeric" "product-version $numeric" \
  "string ProductVersion=$version" "string CompanyName=The Lumivane developers"; do
  grep -qxF "$line" <<<"$info" || fail "setup.exe: no '$line'"
done
for part in 'level="requireAdministrator"' '>PerMonitorV2,System<' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
  grep '^manifest ' <<<"$info" | grep -qF -- "$part" || fail "setup.exe: its manifest has no $part"
done
echo "  manifest: requireAdministrator, PerMonitorV2, Windows 7 to 11"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumivane'
desktop_key='HKCU\Control Panel\Desktop'
# reg.exe prints "not found" on standard output in some builds: only a found key counts.
reg_query() {
  local text
  text=$("$LV_WINE" reg query "$@" 2>/dev/null) || return 0
  tr -d '\r' <<<"$text"
}
# The value of NAME under KEY, or nothing.
reg_value() { reg_query "$1" /v "$2" | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }

listing() {  # listing TITLE
  echo "-- $1"
  local f
  for f in "$drive/windows/system32/lumivane.scr" "$drive/windows/syswow64/lumivane.scr" \
    "$drive/Program Files/Lumivane/uninstall.exe"; do
    [ -e "$f" ] && echo "   file ${f#"$drive/"} ($(perl "$here/pe_info.pl" "$f" | head -n1 | cut -d' ' -f2), $(stat -c %s "$f") bytes)"
  done
  reg_query "$uninstall_key" | sed -n 's/^    /   HKLM\\...\\Uninstall\\Lumivane: /p'
  local saver
  saver=$(reg_value "$desktop_key" SCRNSAVE.EXE)
  [ -n "$saver" ] && echo "   HKCU\\Control Panel\\Desktop: SCRNSAVE.EXE = $saver"
  return 0
}
installed_nothing() {
  local f left=""
  for f in windows/system32/lumivane.scr windows/system32/lumivane.scr.new windows/syswow64/lumivane.scr \
    "Program Files/Lumivane"; do
    [ -e "$drive/$f" ] && left="$left $f"
  done
  [ -n "$(reg_query "$uninstall_key")" ] && left="$left $uninstall_key"
  [ -z "$left" ] || echo "   left:$left"
  [ -z "$left" ]
}
# Runs PROGRAM ARGS under Wine and waits for every process of the prefix (an uninstaller
# starts a copy of itself and leaves); $status is the program's exit status.
run() {
  wine "$@" >/dev/null 2>&1
  status=$?
  wineserver -w
}
# What a failed run may have left, and the user's choice of saver, go.
scrub() {
  rm -f "$drive/windows/system32/lumivane.scr" "$drive/windows/system32/lumivane.scr.new" \
    "$drive/windows/syswow64/lumivane.scr"
  rm -rf "$drive/Program Files/Lumivane"
  "$LV_WINE" reg delete "$uninstall_key" /f >/dev/null 2>&1
  "$LV_WINE" reg delete "$desktop_key" /v SCRNSAVE.EXE /f >/dev/null 2>&1
  wineserver -w
}

if ! lv_i386_runs; then
  # As on Windows, one 32-bit installer serves both systems; under Wine it needs 32-bit Linux
  # programs, in the 64-bit prefix too.
  echo "NOT RUN: setup.exe is a 32-bit program and this kernel runs none (it was built and its headers checked)"
  [ "$failures" = 0 ] || exit 1
  exit 77
fi
for bits in 64 32; do
  echo "== $bits-bit prefix"
  lv_wine_env "$bits"
  drive=$WINEPREFIX/drive_c
  trap scrub EXIT
  scrub
  expected_format=PE32
  [ "$bits" = 64 ] && expected_format=PE32+
  listing "before"
  installed_nothing || fail "$bits: something of Lumivane was there before the install"

  # A damaged download and a user without rights change nothing.
  head -c $(($(stat -c %s "$setup") * 2 / 3)) "$setup" >"$out/setup/truncated.exe"
  run "$out/setup/truncated.exe" /S
  [ "$status" -ne 0 ] || fail "$bits: a truncated setup.exe ended with status 0"
  installed_nothing || fail "$bits: a truncated setup.exe changed something"
  echo "truncated setup.exe: status $status, nothing changed"
  run "$refusing" /S
  # ERROR_ELEVATION_REQUIRED (740); Wine hands Linux its low byte.
  [ "$status" = $((740 % 256)) ] || fail "$bits: without administrator rights the status was $status, not 740's"
  installed_nothing || fail "$bits: setup without administrator rights changed something"
  echo "no administrator rights: status $status, nothing changed"

  run "$setup" /S
  [ "$status" = 0 ] || fail "$bits: setup.exe /S ended with status $status"
  listing "after install"
  scr=$drive/windows/system32/lumivane.scr
  [ -f "$scr" ] || fail "$bits: no lumivane.scr in system32"
  [ "$(perl "$here/pe_info.pl" "$scr" | head -n1)" = "format $expected_format" ] ||
    fail "$bits: system32's lumivane.scr is not $expected_format"
  source_scr=$build/src/lumivane.scr
  [ "$bits" = 64 ] && source_scr=${build}64/src/lumivane.scr
  cmp -s "$scr" "$source_scr" || fail "$bits: system32's lumivane.scr is not the build's"
  [ ! -e "$drive/windows/syswow64/lumivane.scr" ] || fail "$bits: a saver went into syswow64"
  while IFS='|' read -r name value; do
    [ "$(reg_value "$uninstall_key" "$name")" = "$value" ] ||
      fail "$bits: Uninstall\\Lumivane $name is '$(reg_value "$uninstall_key" "$name")', not '$value'"
  done <<EOT
DisplayName|Lumivane 3D Screensaver
DisplayVersion|$version
Publisher|The Lumivane developers
DisplayIcon|C:\\windows\\system32\\lumivane.scr,0
UninstallString|"C:\\Program Files\\Lumivane\\uninstall.exe"
QuietUninstallString|"C:\\Program Files\\Lumivane\\uninstall.exe" /S
EOT
  [ -n "$(reg_value "$uninstall_key" EstimatedSize)" ] || fail "$bits: no EstimatedSize"
  [ "$(reg_value "$desktop_key" SCRNSAVE.EXE)" = 'C:\windows\system32\lumivane.scr' ] ||
    fail "$bits: SCRNSAVE.EXE does not name the installed saver"

  # The installed saver, full screen, as the system starts it.
  bash "$root_dir/tests/e2e/saver_e2e.sh" keys "$match" "$out/setup/e2e$bits" "$root_dir/scripts/wine-run" "$scr" ||
    fail "$bits: the installed lumivane.scr under Wine with /s"

  run "$setup" /S
  [ "$status" = 0 ] || fail "$bits: a second setup.exe /S ended with status $status"
  entries=$(reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | grep -ci 'Uninstall\\Lumivane')
  [ "$entries" = 1 ] || fail "$bits: $entries Uninstall entries after installing twice"
  echo "installed twice: $entries Uninstall entry"

  # A user who has since picked another saver keeps it.
  "$LV_WINE" reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\other.scr' /f >/dev/null 2>&1
  run "$drive/Program Files/Lumivane/uninstall.exe" /S
  [ "$status" = 0 ] || fail "$bits: uninstall.exe /S ended with status $status"
  [ "$(reg_value "$desktop_key" SCRNSAVE.EXE)" = 'C:\windows\system32\other.scr' ] ||
    fail "$bits: the uninstaller changed a SCRNSAVE.EXE that named another saver"
  "$LV_WINE" reg delete "$desktop_key" /v SCRNSAVE.EXE /f >/dev/null 2>&1
  echo "uninstalled with another saver chosen: SCRNSAVE.EXE kept"

  run "$setup" /S
  run "$drive/Program Files/Lumivane/uninstall.exe" /S
  [ "$status" = 0 ] || fail "$bits: uninstall.exe /S ended with status $status"
  listing "after uninstall"
  installed_nothing || fail "$bits: the uninstaller left something behind"
  [ -z "$(reg_value "$desktop_key" SCRNSAVE.EXE)" ] || fail "$bits: SCRNSAVE.EXE still set after the uninstall"
  scrub
  trap - EXIT
done
[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "ok: setup.exe"
