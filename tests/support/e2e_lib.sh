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

# lv_launch_recorded WORK NAME PROGRAM ARGS...: PROGRAM in the background under a small parent
# that records how it ended in WORK/NAME.status ("code N" or "signal N": the shell's own wait
# cannot tell a death by a signal from an exit with 128 + N) and when, in ns, in WORK/NAME.ended.
# Output goes to WORK/NAME.out and .err. Sets $started (its pid), $started_name and
# $LV_RECORDER (the parent's pid); false when it did not start.
lv_launch_recorded() {
  local work=$1 name=$2
  shift 2
  rm -f "$work/$name.pid" "$work/$name.status" "$work/$name.ended"
  perl -MTime::HiRes=clock_gettime,CLOCK_REALTIME -e '
    my ($pidfile, $statusfile, $endfile) = splice @ARGV, 0, 3;
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) { exec { $ARGV[0] } @ARGV; exit 127 }
    open(my $f, ">", "$pidfile.tmp") or die; print $f "$pid\n"; close $f; rename "$pidfile.tmp", $pidfile;
    waitpid($pid, 0);
    my $ended = sprintf("%.0f", clock_gettime(CLOCK_REALTIME) * 1e9);
    my $how = ($? & 127) ? "signal " . ($? & 127) : "code " . ($? >> 8);
    open($f, ">", "$endfile") or die; print $f "$ended\n"; close $f;
    open($f, ">", "$statusfile.tmp") or die; print $f "$how\n"; close $f; rename "$statusfile.tmp", $statusfile' \
    "$work/$name.pid" "$work/$name.status" "$work/$name.ended" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  LV_RECORDER=$!
  poll 5 test -s "$work/$name.pid" || return 1
  started=$(cat "$work/$name.pid")
  started_name=$name
}

# lv_own_xvfb FIRST LAST SIZE: an Xvfb of this run's own on the first free display number from
# FIRST to LAST; exports DISPLAY and sets $LV_OWN_XVFB to its pid. False when none started.
# With LV_XVFB_TCP set it also listens on TCP (port 6000 + N), for DISPLAY=localhost:N.
lv_own_xvfb() {
  local n listen=-nolisten
  [ -n "${LV_XVFB_TCP:-}" ] && listen=-listen
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$3" "$listen" tcp -noreset >/dev/null 2>&1 &
    LV_OWN_XVFB=$!
    export DISPLAY=":$n"
    poll 10 xdpyinfo >/dev/null 2>&1 && kill -0 "$LV_OWN_XVFB" 2>/dev/null && return 0
    kill "$LV_OWN_XVFB" 2>/dev/null
  done
  LV_OWN_XVFB=""
  return 1
}

# lv_colour_pixels SHOT COLOUR: how many pixels of the picture have exactly that colour.
lv_colour_pixels() {
  convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -format "%[fx:round(mean*w*h)]" info: \
    2>/dev/null
}

# lv_bright SHOT W H X Y: how many bright pixels (streaks of the effect, or anything bright) that
# part of the picture has.
lv_bright() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -alpha off -colorspace gray -threshold 30% \
    -format "%[fx:round(mean*w*h)]" info: 2>/dev/null
}

# lv_client_ask COMMAND EXPECTED: sends COMMAND to the test's bus client (its input on fd 3,
# its answers in $work/client.out) and fails the test unless its next line starts EXPECTED.
lv_client_ask() {
  local lines
  lines=$(wc -l <"$work/client.out")
  echo "$1" >&3
  answered() { [ "$(wc -l <"$work/client.out")" -gt "$lines" ]; }
  poll 5 answered || fail "the client did not answer '$1'"
  tail -n1 "$work/client.out" | grep -q "^$2" || fail "'$1': $(tail -n1 "$work/client.out")"
}
