# Sourced by the scripts: which Windows programs this host can run under Wine, and how.
LV_WINE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Wine runs the 32-bit saver as a 32-bit Linux process, and some kernels run none
# (IA-32 emulation switched off, as on some virtual machines). An emulator registered for
# i386 (qemu-user) would run them, but far too slowly for the suite: that counts as no.
lv_i386_runs() {
  [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ] || return 1
  local loader
  for loader in /lib/ld-linux.so.2 /usr/lib/i386-linux-gnu/ld-linux.so.2; do
    [ -x "$loader" ] && { "$loader" --version >/dev/null 2>&1; return; }
  done
  return 1
}

# The 64-bit loader runs PE32+ programs with no 32-bit process at all.
LV_WINE64_LOADER=/usr/lib/wine/wine64
lv_wine64_runs() { [ -x "$LV_WINE64_LOADER" ]; }

# lv_wine_prefix 32|64: the project's own prefix for that architecture.
lv_wine_prefix() {
  if [ "$1" = 64 ]; then echo "$LV_WINE_ROOT/.deps/wineprefix64"; else echo "$LV_WINE_ROOT/.deps/wineprefix"; fi
}

# lv_pe_bits FILE: 64 for a PE32+ program, 32 for any other (PE32) one.
lv_pe_bits() {
  local pe magic
  pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$pe" ] || { echo 32; return; }
  magic=$(od -An -tx2 -j$((pe + 24)) -N2 "$1" 2>/dev/null | tr -d ' ')
  if [ "$magic" = 020b ]; then echo 64; else echo 32; fi
}

# lv_wine_env 32|64: exports the prefix, architecture and loader for that architecture, and
# sets LV_WINE to the command that starts a program there.
lv_wine_env() {
  export WINEPREFIX
  WINEPREFIX=$(lv_wine_prefix "$1")
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  if [ "$1" = 64 ]; then
    export WINEARCH=win64 WINELOADER=$LV_WINE64_LOADER
    LV_WINE=$LV_WINE64_LOADER
  else
    export WINEARCH=win32
    unset WINELOADER
    LV_WINE=wine
  fi
}

# Sets the 64-bit prefix up, if it is not there yet, with the 64-bit loader alone: no step
# of it starts a 32-bit program. False when no prefix came of it.
lv_wine64_prefix_setup() {
  (
    lv_wine_env 64
    [ -f "$WINEPREFIX/system.reg" ] && exit 0
    mkdir -p "$WINEPREFIX"
    "$WINELOADER" wineboot -i >/dev/null 2>&1
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ]
  )
}

# lv_wine_no_crash_dialog 32|64: a program that crashes in that prefix prints Wine's
# backtrace and ends, instead of waiting behind a dialog for a click nobody gives.
lv_wine_no_crash_dialog() {
  (
    lv_wine_env "$1"
    grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null && exit 0
    "$LV_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
  )
}

# Ends the Wine servers of both prefixes (and so every program left running in them).
lv_wine_kill() {
  local bits
  for bits in 32 64; do
    # No server running there is fine too (and must not trip a caller's "set -e").
    if [ -d "$(lv_wine_prefix "$bits")" ]; then WINEPREFIX=$(lv_wine_prefix "$bits") wineserver -k 2>/dev/null || true; fi
  done
  return 0
}
