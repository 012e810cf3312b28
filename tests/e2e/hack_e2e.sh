#!/usr/bin/env bash
# How the Linux saver ends when the outside world ends it, each on an X server of its own:
#   hack_e2e.sh SCENARIO SAVER PREVIEW_HOST
# Scenarios:
#   signals     SIGTERM, SIGINT and SIGHUP end every mode by that same signal, as a daemon
#               that sent it expects (the time each took is printed), leave no window, and
#               free the guard: a new no-switch run starts. SIGPIPE is ignored; another
#               signal (SIGUSR1) has its default action.
#   quiet       started as a locker starts it ("--root" with and without XSCREENSAVER_WINDOW,
#               "--window-id") it writes nothing on standard output, which goes to the locker's
#               log; the slash switches keep the model's progress lines.
#   xlost       the X server killed under "/s", a no-switch run and "/p <window>": code 0.
#   hostedfail  no GL on the server: "--window-id" and "--root" report (GLFW's error, then
#               "Debug: Failed to open window", as the manual shows) and wait, drawing nothing,
#               until stopped or until their window goes; a slash switch ends at once with code 0.
set -u
scenario=$1 saver=$2 host_tool=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work  # guards of this run alone
title="Lumivane 3D Screensaver"
pids=()
servers=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  # SIGTERM, not SIGKILL, for the servers: Xvfb then removes its socket and lock file, which
  # would otherwise keep its display number taken for every later run.
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}" "${servers[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($scenario): $*"
  for f in "$work"/*.err "$work"/*.out; do [ -s "$f" ] && { echo "--- $f"; grep -v 'Plane001' "$f" | head -10; }; done
  exit 1
}

# start_x ARGS...: an Xvfb of our own (with extra arguments); DISPLAY and $server are set.
start_x() {
  local n
  for n in $(seq 141 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp -noreset "$@" >/dev/null 2>&1 &
    server=$!
    servers+=("$server")
    export DISPLAY=":$n"
    poll 10 xdpyinfo >/dev/null 2>&1 && kill -0 "$server" 2>/dev/null && return 0
    kill "$server" 2>/dev/null
  done
  fail "no Xvfb"
}
# launch NAME ARGS...: the saver in the background, its pid in $started. A small parent
# records how it ended in NAME.status, "code N" or "signal N": the shell's own wait cannot
# tell a death by a signal from an exit with 128 + N.
launch() {
  local name=$1
  shift
  rm -f "$work/$name.pid" "$work/$name.status"
  perl -e 'my ($pidfile, $statusfile) = splice @ARGV, 0, 2;
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) { exec { $ARGV[0] } @ARGV; exit 127 }
    open(my $f, ">", "$pidfile.tmp") or die; print $f "$pid\n"; close $f; rename "$pidfile.tmp", $pidfile;
    waitpid($pid, 0);
    my $how = ($? & 127) ? "signal " . ($? & 127) : "code " . ($? >> 8);
    open($f, ">", "$statusfile.tmp") or die; print $f "$how\n"; close $f; rename "$statusfile.tmp", $statusfile' \
    "$work/$name.pid" "$work/$name.status" "$saver" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=("$!")
  poll 5 test -s "$work/$name.pid" || fail "'$*' did not start"
  started=$(cat "$work/$name.pid")
  started_name=$name
  pids+=("$started")
}
windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l; }
has_windows() { [ "$(windows)" -ge "$1" ]; }
# Waits for the last launched run to end: $code is how it ended ("code 0", "signal 15"; "running"
# after 10 s), $ms the time it took.
wait_end() {
  local t0 deadline status=$work/$started_name.status
  t0=$(date +%s%N)
  deadline=$((t0 + 10000000000))
  while [ ! -s "$status" ]; do
    [ "$(date +%s%N)" -lt "$deadline" ] || { code=running; return; }
    sleep 0.005
  done
  code=$(cat "$status")
  ms=$((($(date +%s%N) - t0) / 1000000))
}
root_window() { xwininfo -root | awk '/Window id:/ { print $4 }'; }
report_lines() { grep -vc -e 'Plane001' -e '^$' "$1"; }
# The report that the manual shows for a failed start: the windowing library's error, then
# what failed, and nothing else.
manual_report() {
  local lines
  lines=$(grep -v -e 'Plane001' -e '^$' "$1")
  [ "$(wc -l <<<"$lines")" = 2 ] && [[ "$(head -1 <<<"$lines")" == "Error: "* ]] &&
    [ "$(tail -n 1 <<<"$lines")" = "Debug: Failed to open window" ]
}

case "$scenario" in
  signals)
    start_x
    root=$(root_window)
    signals=(TERM INT HUP)
    i=0
    for mode in "/s" "" "/c" "/p $root"; do
      signal=${signals[$((i % 3))]}
      i=$((i + 1))
      # shellcheck disable=SC2086
      launch run $mode
      if [ "$mode" = /c ]; then
        poll 30 xdotool search --onlyvisible --name '^About$' >/dev/null || fail "no About window"
      else
        poll 40 has_windows 1 || fail "'$mode': no window"
      fi
      sleep 1  # a few frames
      kill -"$signal" "$started"
      wait_end
      [ "$code" = "signal $(kill -l "$signal")" ] || fail "'$mode' after SIG$signal: $code"
      echo "'${mode:-no switch}': SIG$signal ended it in $ms ms, by that signal"
      poll 5 test "$(windows)" -eq 0 || fail "'$mode' left a window"
    done
    # SIGPIPE alone is ignored (a closed output must not end a run); others keep their default.
    launch other /s
    poll 40 has_windows 1 || fail "'/s': no window"
    kill -PIPE "$started"
    sleep 0.5
    [ ! -s "$work/other.status" ] || fail "'/s' after SIGPIPE: $(cat "$work/other.status")"
    kill -USR1 "$started"
    wait_end
    [ "$code" = "signal $(kill -l USR1)" ] || fail "'/s' after SIGUSR1: $code"
    echo "'/s': SIGPIPE ignored, SIGUSR1 ended it by that signal"
    # The guard went with its holder: a new no-switch run holds it and runs.
    launch again
    poll 40 has_windows 1 || fail "no window for a no-switch run after the others were stopped: stale guard?"
    kill -TERM "$started"
    wait_end
    [ "$code" = "signal 15" ] || fail "second no-switch run after SIGTERM: $code"
    echo "no window and no guard left behind"
    ;;
  quiet)
    start_x
    root=$(root_window)
    # A window of our own stands in for the locker's.
    for mode in "--root" "--root hosted" "--window-id" "/p" "/s"; do
      case "$mode" in
        "--root hosted") XSCREENSAVER_WINDOW=$root launch run --root ;;
        --window-id) launch run --window-id "$(printf '0x%x' "$root")" ;;
        /p) launch run /p "$root" ;;
        *) launch run "$mode" ;;
      esac
      poll 40 has_windows 1 || fail "'$mode': no window"
      sleep 1
      kill -TERM "$started"
      wait_end
      [ "$code" = "signal 15" ] || fail "'$mode' after SIGTERM: $code"
      lines=$(grep -c . "$work/run.out")
      case "$mode" in
        /*) [ "$lines" -gt 0 ] || fail "'$mode': no progress lines on standard output" ;;
        *) [ "$lines" -eq 0 ] || fail "'$mode': $lines lines on standard output: $(head -2 "$work/run.out")" ;;
      esac
      echo "'$mode': $lines lines on standard output"
    done
    ;;
  xlost)
    for mode in "/s" "" "/p root"; do
      start_x
      [ "$mode" = "/p root" ] && mode="/p $(root_window)"
      # shellcheck disable=SC2086
      launch run $mode
      poll 40 has_windows 1 || fail "'$mode': no window"
      sleep 1
      kill "$server"
      wait_end
      [ "$code" = "code 0" ] || fail "'$mode' after the X server went: $code"
      echo "'${mode:-no switch}': X server killed, saver ended with code 0 ($(tail -n 1 "$work/run.err"))"
    done
    ;;
  hostedfail)
    start_x -extension GLX
    root=$(root_window)
    # A slash switch keeps its end at once.
    launch slash /p "$root"
    wait_end
    [ "$code" = "code 0" ] || fail "'/p' without GL: $code"
    manual_report "$work/slash.err" || fail "'/p' without GL: not the manual's report"
    echo "'/p' without GL: reported and ended at once with code 0"
    # The daemon's options: one report, then a wait that a signal ends.
    launch hosted --window-id "$(printf '0x%x' "$root")"
    poll 20 grep -q 'Failed to open window' "$work/hosted.err" || fail "no report"
    sleep 2
    kill -0 "$started" 2>/dev/null || fail "'--window-id' without GL ended instead of waiting"
    lines=$(report_lines "$work/hosted.err")
    manual_report "$work/hosted.err" || fail "'--window-id' without GL: not the manual's report"
    kill -TERM "$started"
    wait_end
    [ "$code" = "signal 15" ] || fail "waiting run after SIGTERM: $code"
    echo "'--window-id' without GL: $lines lines of report, waited, SIGTERM ended it in $ms ms"
    # ... or the window's going.
    "$host_tool" --size 160x120 --root --step 3:destroy -- "$saver" >"$work/host.out" 2>"$work/host.err"
    grep -q '^destroyed' "$work/host.out" || fail "'--root' without GL did not wait for its window"
    grep -q '^saver exited code 0 [0-9]* ms after destroy' "$work/host.out" ||
      fail "'--root' without GL, window destroyed: $(grep exited "$work/host.out")"
    echo "'--root' without GL: $(grep exited "$work/host.out")"
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "PASS ($scenario)"
