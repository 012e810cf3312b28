#!/usr/bin/env bash
# The 64-bit Windows suite must run on hosts whose kernel runs no 32-bit programs. On a host
# that does run them this makes one where none can start: a mount namespace in which the
# 32-bit dynamic loader and Wine's 32-bit loader are files of no known format. There a new
# 64-bit prefix is set up with scripts/setup's own step, and a 64-bit test program runs in it.
#   wine64_alone.sh TEST_PROGRAM.exe [ARGS...]
# Needs root (for the namespace); without it the test says so and is skipped (code 77).
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: a mount namespace needs root here"; exit 77; }
command -v unshare >/dev/null || { echo "SKIP: no unshare (util-linux)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An ELF header of no machine: the kernel refuses it ("Exec format error"), as it refuses
# every 32-bit program where IA-32 emulation is off.
printf '\177ELF\002\001\001\000\000\000\000\000\000\000\000\000' >"$work/no-format"
chmod +x "$work/no-format"
mkdir -p "$work/prefix64"

unshare -m bash -s "$root" "$work" "$@" <<'EOS'
set -u
root=$1 work=$2
shift 2
mount --make-rprivate / 2>/dev/null
for f in /lib/ld-linux.so.2 /usr/lib/i386-linux-gnu/ld-linux.so.2 /usr/lib/wine/wine; do
  if [ -e "$f" ]; then mount --bind "$work/no-format" "$f" || { echo "FAIL: cannot hide $f"; exit 1; }; fi
done
. "$root/scripts/lib/wine.sh"
if lv_i386_runs; then echo "FAIL: 32-bit programs still start in the namespace"; exit 1; fi
/usr/lib/wine/wine --version >/dev/null 2>&1 && { echo "FAIL: Wine's 32-bit loader still starts"; exit 1; }
echo "ok: no 32-bit program starts here"
prefix=$(lv_wine_prefix 64)
mkdir -p "$prefix"
mount --bind "$work/prefix64" "$prefix" || { echo "FAIL: cannot put a new prefix in place"; exit 1; }
export WINEDEBUG=-all
t0=$(date +%s)
lv_wine64_prefix_setup || { echo "FAIL: the 64-bit prefix did not set up without 32-bit programs"; exit 1; }
echo "ok: a new 64-bit prefix set up in $(($(date +%s) - t0)) s ($(ls "$prefix/drive_c/windows" | wc -l) entries in its windows folder)"
"$root/scripts/wine-run" "$@"
code=$?
lv_wine_kill
[ "$code" = 0 ] || { echo "FAIL: $* exited with $code in the new prefix"; exit 1; }
echo "ok: $(basename "$1") ran in it, exit code 0"
EOS
