# Shared by the end-to-end scripts (sourced).

# poll <seconds> <command...>: true as soon as the command succeeds, false at the deadline.
poll() {
  local deadline=$(($(date +%s%N) + $1 * 1000000000))
  shift
  while true; do
    "$@" && return 0
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

pass() { echo "ok: $*"; }

# The unprivileged user the lockers' tests run their locker as (xscreensaver refuses to run
# hacks as root), made when missing.
lv_make_locker_user() {  # lv_make_locker_user NAME
  id "$1" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$1" || { echo "FAIL: cannot create the user $1"; exit 1; }
}

# lv_copies_of USER HACK: the running copies of one install of the hack. Other runs on the
# machine may use the same user, so a copy counts when its executable is HACK (a reaped or
# zombie copy has none).
lv_copies_of() {
  local p
  for p in $(pgrep -u "$1" -x lumivane); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$2" ] && echo "$p"
  done
}
