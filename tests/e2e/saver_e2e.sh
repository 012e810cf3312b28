#!/usr/bin/env bash
# End-to-end runs of the saver as the operating system starts it, on the test display.
#   saver_e2e.sh SCENARIO MATCH_TOOL OUT_DIR LAUNCHER...
# LAUNCHER is the saver binary, or an emulator and the binary (scripts/wine-run and
# lumivane.scr; qemu-aarch64 and the arm64 lumivane). The first frame is waited for by looking:
# shots of the screen until one shows the effect, compared with the formula (a frame can take
# a second under the emulator).
# Scenarios:
#   keys     "/s": the effect on the screen, pointer moves (still running), a key ends it with
#            code 0.
#   click    "/s": the effect on the screen, a mouse button ends it with code 0.
#   guard    a no-switch saver holds the guard: "/p 0" and a second no-switch start exit 0
#            at once without a window, while "/s" beside them runs on Windows and ends at once
#            with 0 on Linux (one full-screen saver a display).
#   nodisplay  no X display at all: one report after GLFW's own and exit code 0 (Linux build).
#   closedout  "/s" with one of standard output and error a pipe whose reader is gone (a
#            launcher that closed its log) and the other closed (">&-"), then the other way
#            round: it draws the effect and a key ends it with code 0 (Linux build; a clamp
#            note and the model's progress lines are written there).
#   sigterm  "/s": the effect on the screen, SIGTERM ends it by that signal (status 143 to the
#            shell) and its window goes.
set -u
scenario=$1 match=$2 out=$3
shift 3
launcher=("$@")
title="Lumivane 3D Screensaver"
mkdir -p "$out"
pids=()

fail() {
  echo "FAIL ($scenario): $*"
  if [ -s "$out/$scenario.stderr" ]; then
    echo "--- the saver's standard error:"
    head -20 "$out/$scenario.stderr"
  fi
  exit 1
}
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
}
trap cleanup EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# Starts the saver with the given switches in the background; its pid goes to $started.
start() {
  "${launcher[@]}" "$@" >"$out/$scenario.stdout" 2>"$out/$scenario.stderr" &
  started=$!
  pids+=("$started")
}

# start_closed OUT ERR SWITCHES...: as start, with standard output and error each "pipe" (a
# pipe that nobody reads any more) or "closed" (no descriptor at all).
start_closed() {
  # The pipes first: a descriptor closed before them could be taken by one.
  perl -MPOSIX -e 'my @how = splice @ARGV, 0, 2;
    for my $fd (grep { $how[$_ - 1] eq "pipe" } 1, 2) {
      pipe(my $r, my $w) or die "pipe: $!"; close $r; POSIX::dup2(fileno($w), $fd) or die "dup2: $!";
    }
    POSIX::close($_) for grep { $how[$_ - 1] eq "closed" } 1, 2;
    exec { $ARGV[0] } @ARGV or die "exec: $!"' "$@" &
  started=$!
  pids+=("$started")
}

count_windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l; }

wait_windows() {  # wait_windows N SECONDS
  local deadline=$(( $(date +%s) + $2 ))
  while [ "$(count_windows)" -lt "$1" ]; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# Waits for the process to end and sets $code to its exit code ("running" after the
# deadline). Not in a subshell: only this shell can collect its children's codes.
wait_exit() {  # wait_exit PID SECONDS
  local deadline=$(( $(date +%s) + $2 ))
  while kill -0 "$1" 2>/dev/null; do
    if [ "$(date +%s)" -ge "$deadline" ]; then code=running; return; fi
    sleep 0.05
  done
  wait "$1"
  code=$?
}

alive() { kill -0 "$1" 2>/dev/null; }

# Shots of the screen until one shows the effect (the middle 320 x 240, compared with the
# formula), for at most SECONDS while PID runs; a swap that lands while the screen is read can
# mix two frames, and the next shot is taken then. With LAUNCHED (a time from now) the
# effect's clock cannot be ahead of the time since then: a bound for the search.
wait_picture() {  # wait_picture NAME PID SECONDS [LAUNCHED]
  local name=$1 pid=$2 deadline=$(($(date +%s) + $3)) launched=${4:-} t0 shot=0 w h bound
  local bounds=()
  [ -x "$match" ] || fail "the screenshot judge $match is not built (build the linux preset first)"
  t0=$(now)
  while true; do
    shot=$((shot + 1))
    import -window root "$out/$name$shot.png" || fail "no screenshot"
    if [ -n "$launched" ]; then
      bound=$(awk -v t="$(elapsed "$launched" "$(now)")" 'BEGIN { printf "%.1f", t + 0.5 }')
      bounds=(--max-time "$bound")
    fi
    read -r w h <<<"$(identify -format '%w %h' "$out/$name$shot.png")"
    if "$match" "$out/$name$shot.png" --region $((w / 2 - 160)) $((h / 2 - 120)) 320 240 "${bounds[@]}" \
      >"$out/$name.match"; then
      echo "the effect on shot $shot, $(elapsed "$t0" "$(now)") s after the window: $(cat "$out/$name.match")"
      return 0
    fi
    alive "$pid" && [ "$(date +%s)" -lt "$deadline" ] || break
    sleep 0.2
  done
  echo "last of $shot shots: $(cat "$out/$name.match")"
  return 1
}
# A key (keys) or a mouse button (click) ends the saver with code 0.
end_by() {  # end_by keys|click PID
  local t0 t1
  t0=$(now)
  if [ "$1" = keys ]; then xdotool key x; else xdotool click 1; fi
  wait_exit "$2" 15
  t1=$(now)
  [ "$code" = 0 ] || fail "exit code after the $1: $code"
  echo "saver ended $(elapsed "$t0" "$t1") s after the $([ "$1" = keys ] && echo key || echo click), code 0"
}

case "$scenario" in
  keys|click)
    start /s
    saver=$started
    wait_windows 1 40 || fail "no saver window after 40 s"
    wait_picture "$scenario" "$saver" 60 || fail "no screenshot shows the effect"
    alive "$saver" || fail "saver ended on its own"
    xdotool mousemove 20 20; sleep 0.3; xdotool mousemove 200 150; sleep 0.3
    xdotool click 4 click 5  # wheel up and down
    sleep 1
    alive "$saver" || fail "moving the pointer or the wheel ended the saver"
    end_by "$scenario" "$saver"
    ;;
  closedout)
    for streams in "pipe closed" "closed pipe"; do
      read -r stdout stderr <<<"$streams"
      what="standard output $stdout, standard error $stderr"
      launched=$(now)
      # "--delay -5" is clamped to the default, with a note on standard error.
      start_closed "$stdout" "$stderr" "${launcher[@]}" /s --delay -5
      saver=$started
      if ! wait_windows 1 40; then
        wait_exit "$saver" 1
        fail "$what: no saver window after 40 s (the saver: $code)"
      fi
      wait_picture "$scenario-$stdout" "$saver" 60 "$launched" || fail "$what: no screenshot shows the effect"
      alive "$saver" || fail "$what: the saver ended on its own"
      end_by keys "$saver"
      echo "$what: the effect drawn, ended by a key with code 0"
    done
    ;;
  guard)
    start
    holder=$started
    wait_windows 1 40 || fail "the first no-switch saver shows no window"
    t0=$(now)
    start /p 0
    wait_exit "$started" 20
    [ "$code" = 0 ] || fail "second instance with /p: exit $code"
    start
    wait_exit "$started" 20
    t1=$(now)
    [ "$code" = 0 ] || fail "second no-switch instance: exit $code"
    [ "$(count_windows)" -eq 1 ] || fail "a refused instance opened a window"
    echo "two refused instances ended with code 0 within $(elapsed "$t0" "$t1") s, no window"
    start /s
    beside=$started
    if [[ "${launcher[*]}" == *lumivane.scr* ]]; then
      wait_windows 2 40 || fail "\"/s\" beside a guarded saver shows no window"
      alive "$holder" && alive "$beside" || fail "a saver ended"
      echo "\"/s\" runs beside the guarded saver"
    else
      # Linux: key bindings start "/s", and one display has one full-screen saver.
      wait_exit "$beside" 20
      [ "$code" = 0 ] || fail "\"/s\" beside a saver: exit $code"
      [ "$(count_windows)" -eq 1 ] && alive "$holder" || fail "\"/s\" beside a saver opened a window or ended it"
      echo "\"/s\" beside the saver ended with code 0, no window, the saver runs on"
    fi
    ;;
  sigterm)
    start /s
    saver=$started
    wait_windows 1 40 || fail "no saver window after 40 s"
    wait_picture "$scenario" "$saver" 60 || fail "no screenshot shows the effect"
    t0=$(now)
    kill -TERM "$saver"
    wait_exit "$saver" 15
    [ "$code" = 143 ] || fail "status after SIGTERM: $code, not 143 (ended by that signal)"
    for _ in $(seq 25); do [ "$(count_windows)" -eq 0 ] && break; sleep 0.2; done
    [ "$(count_windows)" -eq 0 ] || fail "a window is left after SIGTERM"
    echo "SIGTERM ended it by that signal $(elapsed "$t0" "$(now)") s later, no window left"
    ;;
  nodisplay)
    t0=$(now)
    env -u DISPLAY -u WAYLAND_DISPLAY "${launcher[@]}" /s >"$out/$scenario.stdout" 2>"$out/$scenario.stderr" &
    started=$!
    pids+=("$started")
    wait_exit "$started" 20
    [ "$code" = 0 ] || fail "exit code without a display: $code"
    # GLFW's own error, then ours, and nothing after: no chain of "not initialized" reports.
    [ "$(grep -c '^Error: ' "$out/$scenario.stderr")" -ge 1 ] || fail "GLFW's own error was not reported"
    [ "$(tail -n 1 "$out/$scenario.stderr")" = "Debug: Failed to initialize GLFW" ] ||
      fail "'Failed to initialize GLFW' is not the last report"
    lines=$(wc -l <"$out/$scenario.stderr")
    [ "$lines" -le 3 ] || fail "$lines lines of report, at most 3 expected"
    echo "no display: $lines lines of report, exit 0 after $(elapsed "$t0" "$(now)") s"
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "PASS ($scenario)"
