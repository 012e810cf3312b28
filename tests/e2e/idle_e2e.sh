#!/usr/bin/env bash
# The idle watcher (lumivane --idle SECONDS) on real sessions, each case a session of its own:
#   idle_e2e.sh SCENARIO SAVER MATCH INHIBIT [DESK [SESSION_MANAGER LOGIND]]
# SAVER is lumivane, MATCH lumivane-match-shot, INHIBIT lumivane-inhibit, DESK lumivane-x-desk
# (its hold-keyboard 0 tells whether another client holds the keyboard), SESSION_MANAGER and
# LOGIND the stand-ins lumivane-session-manager-standin and lumivane-logind-standin. Scenarios:
#   x11        Xvfb under dbus-run-session, --idle 2: the saver starts 2 s after the last input
#              and shows the effect; a key ends it and the watcher stays; it comes back after
#              the next 2 s; a saver killed by a signal is reported in one line and comes back
#              with the next idle period (after "xset s reset"), not before; second watchers
#              with DISPLAY spelt ":N.0", "unix:N", "unix:N.0", and over TCP "localhost:N",
#              "127.0.0.1:N", "localhost:N.0" say so and end with 0; SIGTERM ends the watcher
#              and its saver by that signal. Without a session bus it still starts the saver,
#              after one line; the X server gone, it ends with 0, and one line, the watcher's,
#              with the program's name, says so.
#   squat      the user nobody first writes the X server's token and holds, in the abstract
#              socket namespace, every name a watcher's guard could be computed as; a watcher
#              started over TCP still watches and starts its saver, and a second one by ":N"
#              says one runs; with XDG_RUNTIME_DIR unset and nobody owning the temporary
#              folder's lumivane-UID, the watcher still watches.
#   flood      --idle 1, under strace with each read 0.5 ms slower, while a client takes and
#              gives up 16 bus names over and over (the bus sends the watcher NameOwnerChanged
#              faster than it can read them): in each of 4 cycles the saver comes within 0.5 s
#              of the idle time after the last key, and a key ends it; the last one, stopped,
#              is killed within 2.5 s of its key.
#   already    ten watchers, one after the other, each started on a display idle for 2 s with
#              --idle 1, every third under strace: each starts a saver at once.
#   churn      --idle 1, under strace, while a D-Bus client joins and leaves the session bus
#              over and over (about 200 a second here): a saver in each of 20 key cycles.
#   stuck      --idle 1, the saver holding the keyboard is stopped (SIGSTOP), then a key: the
#              watcher kills it within 5 s and says so in one line, the keyboard is free, and
#              the next saver comes an idle time after that key.
#   silent     --idle 1 on X11 (Xvfb) and on headless sway: a saver that has drawn for 7 s is
#              not killed (pointer motion under it on X11 neither); stopped (SIGSTOP), it is
#              killed within 5 s of its last frame (and a little: it tells its watcher of a
#              frame every quarter second), with no key at all, and the watcher says so.
#   inhibit    Xvfb under dbus-run-session, --idle 1, a client of our own holding a cookie: no
#              saver while it holds one (at either object path), nor after another client's
#              UnInhibit of that cookie; a saver 1 s after its own UnInhibit, and 1 s after the
#              client holding it is killed. Cookies are not 0, all differ, none follows another.
#   inhibitors --idle 2 beside stand-ins of GNOME's session manager (which also serves
#              org.freedesktop.ScreenSaver, as GNOME does) and of logind on a system bus of
#              its own, each kind of hold taken before the watcher starts and while it runs:
#              gnome-session-inhibit --inhibit idle, systemd-inhibit --what=idle, and Inhibit
#              on the desktop's org.freedesktop.ScreenSaver. No saver while held; one the idle
#              time after the release. A logout inhibitor and a sleep lock, held throughout,
#              hold nothing back.
#   name       a stand-in owns org.freedesktop.ScreenSaver when the watcher starts; once it is
#              killed, Inhibit answers within 1 s, and the watcher says it took the name.
#   sway       headless sway 1.7 (org_kde_kwin_idle) with two outputs, --idle 2: second
#              watchers with WAYLAND_DISPLAY as an absolute path and XDG_RUNTIME_DIR with a
#              trailing slash say so and end with 0; the saver covers both outputs; a key
#              (wtype) ends it; the compositor killed: status 0.
#   kwin       KWin 5.27 (ext-idle-notify-v1) nested in an Xvfb of its size, --idle 2: the saver
#              covers its output; a key (into the nesting window) ends it and the next idle
#              period brings it back; KWin killed: status 0.
#   gnome      headless mutter 43 (no idle protocol, no layer-shell) under a session bus of its
#              own, --idle 2, run as an unprivileged user: the watcher takes mutter's
#              IdleMonitor, the saver starts 2 s after the idle time was reset and draws on
#              mutter's Xwayland; once it is ended, a reset (mutter's ResetIdletime, as input
#              does) brings the next idle period; mutter killed: status 0.
#   nosession  no display of any kind: one line naming what was looked for, status 0.
#   autostart  --idle-autostart 600 --scale 0.5 writes a valid desktop entry in
#              $XDG_CONFIG_HOME/autostart (or ~/.config/autostart) that starts this program
#              with those options; "off" removes it; each says so in one line, status 0, and
#              so does a folder that cannot be written. Without a usable XDG_CONFIG_HOME or
#              HOME, and from a program path with a newline, an escape or a Latin-1 byte: one
#              line, nothing written. A link placed at the temporary name is not followed.
# Each measured delay is printed (from the last input, or from the release of the inhibit).
set -u
scenario=$1 saver=$2 match=$3 inhibit=$4 desk=${5:-} session_manager=${6:-} logind=${7:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/e2e_lib.sh"
. "$here/../support/sway_lib.sh"

if [[ "$scenario" =~ ^(sway|kwin|gnome|silent)$ ]] && [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: needs root, to make the unprivileged user that sway (which refuses root) runs as"
  exit 77
fi
# The X11 cases run in a session bus of their own; sway's runs without one, as a compositor's
# session may.
if [ -z "${LV_IDLE_IN_BUS:-}" ] && [[ "$scenario" =~ ^(x11|inhibit|already|churn|stuck|name|squat|flood|inhibitors)$ ]]; then
  LV_IDLE_IN_BUS=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

work=$(mktemp -d)
chmod 755 "$work"
export XDG_RUNTIME_DIR=$work  # guards of this run alone (sway's cases take the compositor's)
export LIBGL_ALWAYS_SOFTWARE=1
pids=()
trap lv_end_run EXIT
fail() {
  echo "FAIL ($scenario): $*"
  for f in "$work"/*.err "$work"/*.out; do [ -s "$f" ] && { echo "--- $f"; grep -v 'Plane001' "$f" | head -10; }; done
  [ -n "${LV_WAYLAND_DIR:-}" ] && [ -s "$LV_WAYLAND_DIR/sway.log" ] && { echo "--- sway"; tail -5 "$LV_WAYLAND_DIR/sway.log"; }
  exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# watch_idle NAME ARGS...: the watcher in the background ($watcher), once it says it watches.
watch_idle() {
  idle=$3  # watch_idle NAME --idle SECONDS ...
  lv_launch_recorded "$work" "$1" "$saver" "${@:2}" || fail "the watcher did not start"
  pids+=("$LV_RECORDER" "$started")
  watcher=$started watcher_name=$1
  poll 10 grep -q 'lumivane: watching' "$work/$1.err" || fail "$1: no 'watching' line"
}
# The watcher's running saver: one that ended but is not reaped yet (a zombie) does not count.
saver_of() { ps -o pid=,stat=,comm= --ppid "$watcher" | awk '$2 !~ /^Z/ && $3 == "lumivane" { print $1; exit }'; }
# wait_saver SECONDS FROM_MS WHAT: the watcher's saver within SECONDS; prints the delay from
# FROM_MS and sets $child. Times are taken just before the input is sent, so a delay never
# reads short: a saver sooner than the idle time ($idle s, less 300 ms for the two clocks'
# steps) fails.
wait_saver() {
  local deadline=$(($(now_ms) + $1 * 1000))
  child=""
  while [ "$(now_ms)" -lt "$deadline" ]; do
    child=$(saver_of) && [ -n "$child" ] && break
    sleep 0.02
  done
  [ -n "$child" ] || fail "$3: no saver within $1 s"
  saver_started=$(now_ms)
  saver_delay=$((saver_started - $2))
  [ "$saver_delay" -ge $((idle * 1000 - 300)) ] ||
    fail "$3: a saver $saver_delay ms after it, with an idle time of $idle s"
  [ -n "${quiet:-}" ] || echo "$3: saver started $saver_delay ms after it"
}
# no_saver_for SECONDS WHAT
no_saver_for() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    [ -z "$(saver_of)" ] || fail "$2: a saver started"
    sleep 0.05
  done
  echo "$2: no saver for $1 s"
}
saver_gone() { ! kill -0 "$child" 2>/dev/null || [ "$(ps -o stat= -p "$child" | cut -c1)" = Z ]; }
watcher_runs() { kill -0 "$watcher" 2>/dev/null && [ ! -s "$work/$watcher_name.status" ]; }
# second_watchers ASSIGNMENT...: a watcher more under each environment (VAR=VALUE ...) says in
# one line that one already runs, and ends with 0; the first one stays.
second_watchers() {
  local spelling i=0
  for spelling in "$@"; do
    i=$((i + 1))
    # (word splitting of the spelling is meant: several assignments for env)
    # shellcheck disable=SC2086
    lv_launch_recorded "$work" "second$i" env $spelling "$saver" --idle 5 || fail "no second watcher"
    pids+=("$LV_RECORDER" "$started")
    poll 5 test -s "$work/second$i.status" || fail "$spelling: a second watcher on the session runs"
    [ "$(cat "$work/second$i.status")" = "code 0" ] && [ "$(grep -vc Plane001 "$work/second$i.err")" = 1 ] &&
      grep -q 'already runs on this session' "$work/second$i.err" ||
      fail "second watcher, $spelling: $(cat "$work/second$i.status"), $(cat "$work/second$i.err")"
    echo "a second watcher, $spelling: $(cat "$work/second$i.err") ($(cat "$work/second$i.status"))"
  done
  watcher_runs || fail "the first watcher ended"
}
# client ARGS...: the inhibit client reading commands from a pipe (fd 3 writes to it).
client() {
  [ -p "$work/client.in" ] || mkfifo "$work/client.in"
  : >"$work/client.out"  # before lv_client_ask counts its lines, not whenever the client starts
  "$inhibit" "$@" <"$work/client.in" >"$work/client.out" 2>"$work/client.err" &
  client_pid=$!
  disown "$client_pid"  # no job report when the test kills it
  pids+=("$client_pid")
  exec 3>"$work/client.in"
}
# drawn: the screen shows anything but a flat colour (quick, where shows_effect takes seconds).
drawn() {
  import -window root "$work/shot.png" 2>/dev/null &&
    [ "$(convert "$work/shot.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}
# The picture's clock starts with the saver: no later than the time since it started.
clock_bound() { echo $((($(now_ms) - saver_started) / 1000 + 2)); }
shows_effect() { drawn && line=$("$match" "$work/shot.png" --max-time "$(clock_bound)"); }

case "$scenario" in
  x11)
    LV_XVFB_TCP=1 lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    input=$(now_ms)
    xdotool key shift
    watch_idle watcher --idle 2
    wait_saver 6 "$input" "idle 2 s, from the last input"
    poll 20 shows_effect || fail "the saver shows no effect"
    echo "the saver's picture: $line"
    input=$(now_ms)
    xdotool key q
    poll 5 saver_gone || fail "a key did not end the saver"
    watcher_runs || fail "the watcher ended with its saver"
    echo "a key ended the saver within $(($(now_ms) - input)) ms; the watcher stays"
    wait_saver 6 "$input" "next idle period, from the key"
    kill -KILL "$child"
    killed=$(now_ms)
    poll 5 grep -q 'lumivane: the saver ended by signal 9' "$work/watcher.err" || fail "no line for the killed saver"
    watcher_runs || fail "the watcher ended when its saver was killed"
    echo "said: $(grep 'ended by signal' "$work/watcher.err")"
    no_saver_for 3 "a killed saver, the session still idle"
    # What a video player without D-Bus does: the X server's own reset counts as input.
    input=$(now_ms)
    xset s reset
    wait_saver 6 "$input" "after a killed saver, from 'xset s reset'"
    # The same X server, however DISPLAY spells it (the watcher already runs with ":N").
    n=${DISPLAY#:}
    spellings=("DISPLAY=:$n.0" "DISPLAY=unix:$n" "DISPLAY=unix:$n.0" "DISPLAY=localhost:$n" "DISPLAY=127.0.0.1:$n"
      "DISPLAY=localhost:$n.0")
    second_watchers "${spellings[@]}"
    echo "the same X server by ${#spellings[@]} more spellings: 1 watcher alive"
    kill -TERM "$watcher"
    poll 5 test -s "$work/watcher.status" || fail "SIGTERM did not end the watcher"
    [ "$(cat "$work/watcher.status")" = "signal 15" ] || fail "after SIGTERM: $(cat "$work/watcher.status")"
    saver_gone || fail "the saver outlived the watcher's SIGTERM"
    echo "SIGTERM: the watcher ended by that signal, its saver with it"
    [ ! -s "$work/watcher.out" ] || fail "the watcher's output holds: $(head -c 200 "$work/watcher.out")"
    echo "standard output: nothing, over three savers (a session's log stays clean)"
    # No session bus: the idle source alone.
    input=$(now_ms)
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus xdotool key shift
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus watch_idle nobus --idle 2
    grep -q 'no session bus' "$work/nobus.err" || fail "no line about the missing session bus"
    echo "without a session bus: $(grep 'no session bus' "$work/nobus.err")"
    wait_saver 6 "$input" "without a session bus, from the last input"
    gone=$(now_ms)
    kill "$LV_OWN_XVFB"
    wait "$LV_OWN_XVFB" 2>/dev/null
    LV_OWN_XVFB=""
    poll 5 test -s "$work/nobus.status" || fail "the watcher outlived its X server"
    [ "$(cat "$work/nobus.status")" = "code 0" ] || fail "X server gone: $(cat "$work/nobus.status")"
    poll 5 saver_gone || fail "the saver outlived the X server and its watcher"
    echo "the X server gone: the watcher ended with code 0 within $(($(cat "$work/nobus.ended") / 1000000 - gone)) ms, its saver too"
    # The watcher and its saver share standard error: one line, the watcher's, with our name.
    lost=$(grep -c 'X connection lost' "$work/nobus.err")
    [ "$lost" = 1 ] && grep -q '^lumivane: X connection lost: the idle watcher ends' "$work/nobus.err" ||
      fail "the X server's loss: $lost lines: $(grep 'X connection lost' "$work/nobus.err")"
    echo "said once: $(grep 'X connection lost' "$work/nobus.err")"
    ;;
  already)
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    idle=1
    savers=0 traced=0 slowest=0
    xdotool key shift
    for run in $(seq 1 10); do
      # Idle for longer than the idle time: since the key, or since the last saver's own start.
      sleep 2
      if [ $((run % 3)) = 0 ]; then
        # Under strace the first flush reads the alarm's event before the first wait.
        lv_launch_recorded "$work" "run$run" strace -o "$work/strace$run" "$saver" --idle 1 --delay 100000 ||
          fail "run $run did not start"
        from=$(now_ms)
        pids+=("$LV_RECORDER" "$started")
        traced=$((traced + 1))
        poll 5 pgrep -P "$started" -x lumivane >/dev/null || fail "run $run: no watcher under strace"
        watcher=$(pgrep -P "$started" -x lumivane)
      else
        lv_launch_recorded "$work" "run$run" "$saver" --idle 1 --delay 100000 || fail "run $run did not start"
        from=$(now_ms)
        pids+=("$LV_RECORDER" "$started")
        watcher=$started
      fi
      if poll 5 test -n "$(saver_of)"; then
        savers=$((savers + 1))
        delay=$(($(now_ms) - from))
        [ "$delay" -gt "$slowest" ] && slowest=$delay
      else
        echo "run $run: no saver within 5 s"
      fi
      kill -TERM "$watcher"
      poll 10 test -s "$work/run$run.status" || fail "run $run: SIGTERM did not end the watcher"
    done
    echo "ten starts on a display idle for 2 s, idle time 1 s: $savers of 10 savers ($traced under strace)," \
      "the slowest $slowest ms after the start"
    [ "$savers" = 10 ] || fail "a saver in $savers of 10 starts"
    ;;
  churn)
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    # Clients joining and leaving the session bus: each one wakes the watcher twice
    # (NameOwnerChanged), and each wake flushes the X connection.
    churn() { while :; do dbus-send --session --dest=org.freedesktop.DBus / org.freedesktop.DBus.Peer.Ping; echo; done; }
    churn >"$work/churn.count" 2>/dev/null &
    pids+=("$!")
    churned=$(now_ms)
    input=$(now_ms)
    xdotool key shift
    # The watcher under strace: each of its wakes takes longer, and the moment in which a
    # flush may read the X server's next event before the wait grows with it.
    lv_launch_recorded "$work" watcher strace -o /dev/null "$saver" --idle 1 --delay 100000 ||
      fail "the watcher did not start"
    pids+=("$LV_RECORDER" "$started")
    poll 5 pgrep -P "$started" -x lumivane >/dev/null || fail "no watcher under strace"
    watcher=$(pgrep -P "$started" -x lumivane) watcher_name=watcher idle=1
    poll 10 grep -q 'lumivane: watching' "$work/watcher.err" || fail "no 'watching' line"
    cycles=0 slowest=0
    for cycle in $(seq 1 20); do
      quiet=1 wait_saver 6 "$input" "cycle $cycle"
      [ "$saver_delay" -gt "$slowest" ] && slowest=$saver_delay
      input=$(now_ms)
      xdotool key q
      poll 5 saver_gone || fail "cycle $cycle: a key did not end the saver"
      cycles=$((cycle))
    done
    joined=$(wc -l <"$work/churn.count") seconds=$((($(now_ms) - churned) / 1000))
    rate=$((joined / seconds))
    echo "bus churn: $joined clients joined and left in $seconds s ($rate a second); the watcher under strace:" \
      "a saver in $cycles of 20 key cycles, the slowest $slowest ms after its key (idle time 1 s)"
    [ "$rate" -ge 100 ] || fail "the churn reached only $rate clients a second"
    ;;
  stuck)
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    idle=1
    input=$(now_ms)
    xdotool key shift
    watch_idle watcher --idle 1 --delay 100000
    wait_saver 6 "$input" "idle 1 s, from the last input"
    # Its picture shows once its grabs are taken. (A grab of ours to look would make it step
    # aside, as it does for a locker.)
    poll 20 drawn || fail "the saver shows no picture"
    # A stopped saver keeps its grabs; the watcher sees the key under them.
    kill -STOP "$child"
    stuck=$child
    input=$(now_ms)
    xdotool key q
    # Gone, its connection closed and its grabs with it; the next saver shows that below. (A
    # grab of ours to look would make that saver, which the watcher starts at once on this
    # session idle for 1 s, step aside as it does for a locker.)
    free() { ! kill -0 "$stuck" 2>/dev/null || [ "$(ps -o stat= -p "$stuck" | cut -c1)" = Z ]; }
    poll 5 free || fail "the stopped saver is still there 5 s after the key"
    echo "a stopped saver: gone, and its grabs with it, $(($(now_ms) - input)) ms after the key"
    grep -q 'had not ended 2 s after a key or a click' "$work/watcher.err" || fail "no line for the killed saver"
    echo "said: $(grep 'had not ended' "$work/watcher.err")"
    ! grep -q 'ended by signal' "$work/watcher.err" || fail "a second line for the saver it killed"
    watcher_runs || fail "the watcher ended"
    wait_saver 6 "$input" "the next saver, from the key"
    # It took the keyboard: a grab still held by the stopped one would have made it say so.
    poll 20 drawn || fail "the next saver shows no picture"
    ! grep -q 'holds the keyboard' "$work/watcher.err" || fail "the next saver found the keyboard held"
    echo "the next saver took the keyboard"
    ;;
  silent)
    # stopped_saver_killed WHAT: the running saver draws on, then is stopped and must go.
    stopped_saver_killed() {
      sleep 7
      [ -n "$(saver_of)" ] && [ "$(saver_of)" = "$child" ] || fail "$1: the drawing saver did not last 7 s"
      ! grep -q 'had shown no frame' "$work/watcher.err" || fail "$1: a drawing saver was taken for a silent one"
      kill -STOP "$child"
      local stopped=$(now_ms) stuck=$child
      free() { ! kill -0 "$stuck" 2>/dev/null || [ "$(ps -o stat= -p "$stuck" | cut -c1)" = Z ]; }
      poll 8 free || fail "$1: the stopped saver is still there 8 s after it stopped"
      local took=$(($(now_ms) - stopped))
      [ "$took" -le 6000 ] || fail "$1: the stopped saver was killed $took ms after it stopped"
      grep -q 'had shown no frame for 5 s: killing it' "$work/watcher.err" || fail "$1: no line for the killed saver"
      echo "$1: a saver stopped with no key at all was killed $took ms after it stopped"
      watcher_runs || fail "$1: the watcher ended"
      kill "$watcher"
      poll 5 test -s "$work/$watcher_name.status" || fail "$1: the watcher outlived SIGTERM"
    }
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    input=$(now_ms)
    xdotool key shift
    watch_idle watcher --idle 1 --delay 100000
    wait_saver 6 "$input" "X11, idle 1 s, from the last input"
    poll 20 drawn || fail "X11: the saver shows no picture"
    # Motion alone neither ends the saver nor counts as a frame.
    for x in 10 200 400 600; do xdotool mousemove "$x" 100; sleep 0.2; done
    stopped_saver_killed X11
    kill "$LV_OWN_XVFB" 2>/dev/null
    wait "$LV_OWN_XVFB" 2>/dev/null
    LV_OWN_XVFB=""
    unset DISPLAY
    lv_sway_start 1 "output HEADLESS-1 mode 480x360 position 0 0" || fail "no sway"
    unset DBUS_SESSION_BUS_ADDRESS
    : >"$work/watcher.err"
    input=$(now_ms)
    wtype -s 100 x 2>/dev/null
    watch_idle watcher --idle 1 --delay 100000
    wait_saver 8 "$input" "sway, idle 1 s, from the last key"
    sway_drawn() {
      grim -o HEADLESS-1 "$work/sway.png" 2>/dev/null &&
        [ "$(convert "$work/sway.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
    }
    poll 20 sway_drawn || fail "sway: the saver shows no picture"
    stopped_saver_killed sway
    ;;
  name)
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    # A stand-in for another program that serves org.freedesktop.ScreenSaver when the watcher
    # starts, and leaves (ends) while it runs.
    client
    lv_client_ask own owned
    owner=$client_pid
    watch_idle watcher --idle 60
    grep -q 'org.freedesktop.ScreenSaver is served by another program' "$work/watcher.err" ||
      fail "no line about the name's owner"
    echo "said: $(grep 'served by another' "$work/watcher.err")"
    kill -KILL "$owner"
    left=$(now_ms)
    exec 3>&-
    client
    answer=""
    until [ "$(($(now_ms) - left))" -gt 3000 ]; do
      lines=$(wc -l <"$work/client.out")
      echo inhibit >&3
      poll 5 sh -c "[ \$(wc -l <'$work/client.out') -gt $lines ]" || fail "the client did not answer"
      answer=$(tail -n1 "$work/client.out")
      case "$answer" in cookie*) break ;; esac
      sleep 0.02
    done
    taken=$(($(now_ms) - left))
    case "$answer" in cookie*) ;; *) fail "no cookie within 3 s of the owner's end: $answer" ;; esac
    echo "the owner killed: Inhibit answered '$answer' $taken ms later"
    [ "$taken" -le 1000 ] || fail "Inhibit answered only $taken ms after the owner left"
    grep -q 'org.freedesktop.ScreenSaver is free now' "$work/watcher.err" || fail "no line about taking the name"
    echo "said: $(grep 'is free now' "$work/watcher.err")"
    ;;
  inhibit)
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    watch_idle watcher --idle 1
    client
    xdotool key shift
    lv_client_ask inhibit cookie
    cookie=$(tail -n1 "$work/client.out" | cut -d' ' -f2)
    # Another client returns that cookie: it stays held.
    busctl --user call org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver \
      UnInhibit u "$cookie" || fail "another client's UnInhibit was refused"
    no_saver_for 3 "a cookie held (/org/freedesktop/ScreenSaver), another client's UnInhibit of it, idle 1 s"
    # Cookies one after the other (each client leaves with its own).
    cookies=()
    for i in 1 2 3 4 5 6; do
      cookies+=("$(busctl --user call org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver \
        org.freedesktop.ScreenSaver Inhibit ss lumivane-test cookie | cut -d' ' -f2)")
    done
    previous=$cookie
    for c in "${cookies[@]}"; do
      [ -n "$c" ] && [ "$c" != 0 ] && [ $((c - previous)) != 1 ] && [ $((previous - c)) != 1 ] ||
        fail "cookies in a row: $cookie ${cookies[*]}"
      previous=$c
    done
    [ "$(printf '%s\n' "$cookie" "${cookies[@]}" | sort -u | wc -l)" = 7 ] || fail "a cookie twice: $cookie ${cookies[*]}"
    echo "cookies one after the other: $cookie ${cookies[*]}"
    released=$(now_ms)
    lv_client_ask release released
    wait_saver 5 "$released" "UnInhibit"
    poll 20 drawn || fail "the saver draws nothing"
    # A new cookie while the saver runs (a running saver stays), then the key.
    exec 3>&-
    poll 5 sh -c "! kill -0 $client_pid 2>/dev/null" || fail "the client did not end with its input"
    client --path /ScreenSaver
    lv_client_ask inhibit cookie
    xdotool key q
    poll 5 saver_gone || fail "a key did not end the saver"
    no_saver_for 3 "a cookie held (/ScreenSaver), from the key"
    kill -KILL "$client_pid"
    killed=$(now_ms)
    wait_saver 5 "$killed" "the client holding the cookie killed"
    ;;
  squat)
    LV_XVFB_TCP=1 lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    n=${DISPLAY#:}
    as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
    # What another user on this machine can do: write the server's token (the X server lets
    # local clients in), then hold every name a guard could be computed from, in the abstract
    # socket namespace, which all users share.
    as_nobody xprop -root -f _LUMIVANE_SERVER_TOKEN 8s -set _LUMIVANE_SERVER_TOKEN squatted ||
      fail "nobody could not reach the X server"
    xvfb_start=$(awk '{ sub(/.*\) /, ""); split($0, f, " "); print f[20] }' "/proc/$LV_OWN_XVFB/stat")
    names=("lumivane:idle-watcher@x11 server squatted" "lumivane:uid0:idle-watcher@x11 server squatted"
      "lumivane:idle-watcher@x11 process $LV_OWN_XVFB $xvfb_start" "lumivane:idle-watcher@x11 tcp 127.0.0.1 $((6000 + n))")
    mkfifo -m 666 "$work/squat.ready"
    # (setpriv itself in the background, so that $! is the holder's own process)
    setpriv --reuid=nobody --regid=nogroup --clear-groups perl -MSocket -e 'my $ready = shift; my @held;
      for my $name (@ARGV) {
        socket(my $s, AF_UNIX, SOCK_STREAM, 0) or die; bind($s, pack_sockaddr_un("\0$name")) or die "$name: $!";
        listen($s, 5); push @held, $s }
      open(my $f, ">", $ready) or die; print $f "held\n"; close $f; sleep 600' \
      "$work/squat.ready" "${names[@]}" 2>"$work/squat.err" &
    pids+=("$!")
    read -r -t 5 held <"$work/squat.ready" && [ "$held" = held ] || fail "nobody holds nothing: $(cat "$work/squat.err")"
    as_nobody touch "$XDG_RUNTIME_DIR/lumivane-squat" 2>/dev/null && fail "nobody can write to the runtime folder"
    echo "nobody holds ${#names[@]} names and wrote the X server's token; cannot write to the runtime folder"
    input=$(now_ms)
    xdotool key shift
    idle=1
    DISPLAY=localhost:$n watch_idle watcher --idle 1 --delay 100000
    wait_saver 6 "$input" "beside nobody's names, by localhost:$n"
    second_watchers "DISPLAY=:$n"
    kill -TERM "$watcher"
    poll 5 test -s "$work/watcher.status" || fail "SIGTERM did not end the watcher"
    # No private runtime folder: the temporary folder's lumivane-0, which nobody made first.
    mkdir -m 1777 "$work/tmp"
    as_nobody mkdir -m 777 "$work/tmp/lumivane-$(id -u)" || fail "nobody could not make the folder"
    input=$(now_ms)
    xdotool key shift
    lv_launch_recorded "$work" fallback env -u XDG_RUNTIME_DIR TMPDIR="$work/tmp" "$saver" --idle 1 --delay 100000 ||
      fail "no watcher without a runtime folder"
    pids+=("$LV_RECORDER" "$started")
    watcher=$started watcher_name=fallback
    poll 10 grep -q 'lumivane: watching' "$work/fallback.err" || fail "no runtime folder, nobody's temporary folder: $(cat "$work/fallback.err")"
    wait_saver 6 "$input" "no runtime folder, the temporary one nobody's"
    ;;
  flood)
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    idle=1
    input=$(now_ms)
    xdotool key shift
    # Under strace, each read of a message also 0.5 ms longer: a slow machine, on which the bus
    # comes faster than the watcher can read it.
    lv_launch_recorded "$work" watcher strace -o /dev/null -e inject=recvmsg:delay_exit=500 "$saver" --idle 1 --delay 100000 ||
      fail "the watcher did not start"
    pids+=("$LV_RECORDER" "$started")
    poll 5 pgrep -P "$started" -x lumivane >/dev/null || fail "no watcher under strace"
    watcher=$(pgrep -P "$started" -x lumivane) watcher_name=watcher
    poll 10 grep -q 'lumivane: watching' "$work/watcher.err" || fail "no 'watching' line"
    "$inhibit" --flood 16 >"$work/flood.out" 2>"$work/flood.err" &
    pids+=("$!")
    flooded=$(now_ms)
    slowest=0
    for cycle in 1 2 3 4; do
      quiet=1 wait_saver 6 "$input" "cycle $cycle"
      [ "$saver_delay" -le $((idle * 1000 + 500)) ] || fail "cycle $cycle: the saver came $saver_delay ms after the key"
      [ "$saver_delay" -gt "$slowest" ] && slowest=$saver_delay
      poll 20 drawn || fail "cycle $cycle: the saver shows no picture"
      # The last saver is stopped first: only the watcher can end it, 2 s after the key.
      [ "$cycle" = 4 ] && kill -STOP "$child"
      stuck=$child
      input=$(now_ms)
      xdotool key q
      free() { ! kill -0 "$stuck" 2>/dev/null || [ "$(ps -o stat= -p "$stuck" | cut -c1)" = Z ]; }
      poll 6 free || fail "cycle $cycle: the saver is still there 6 s after the key"
    done
    killed=$(($(now_ms) - input))
    [ "$killed" -le 2500 ] || fail "the stopped saver was killed $killed ms after the key"
    answered=$(tail -n1 "$work/flood.out" | cut -d' ' -f2) seconds=$((($(now_ms) - flooded) / 1000))
    [ "${answered:-0}" -gt 0 ] || fail "the flood made no changes: $(cat "$work/flood.err")"
    echo "the bus flooded (${answered} name changes in $seconds s, $((answered / seconds)) a second), the watcher" \
      "under strace: 4 of 4 savers, the slowest $slowest ms after its key (idle 1 s); the stopped one gone" \
      "$killed ms after the key"
    ;;
  inhibitors)
    [ -x "$session_manager" ] && [ -x "$logind" ] || fail "the stand-ins are not given"
    command -v gnome-session-inhibit >/dev/null && command -v systemd-inhibit >/dev/null ||
      fail "gnome-session-inhibit or systemd-inhibit is missing: run scripts/setup"
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    # logind's stand-in on a system bus of this run's own.
    dbus-daemon --session --fork --print-address=4 --print-pid=5 4>"$work/system.address" 5>"$work/system.pid" ||
      fail "no system bus"
    pids+=("$(cat "$work/system.pid")")
    export DBUS_SYSTEM_BUS_ADDRESS
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/system.address")
    mkfifo "$work/logind.in" "$work/manager.in"
    "$logind" <"$work/logind.in" >"$work/logind.out" 2>&1 &
    pids+=("$!")
    exec 6>"$work/logind.in"
    "$session_manager" --screensaver <"$work/manager.in" >"$work/manager.out" 2>&1 &
    pids+=("$!")
    exec 7>"$work/manager.in"
    poll 5 grep -q ready "$work/logind.out" && poll 5 grep -q ready "$work/manager.out" || fail "the stand-ins did not start"
    # Holds of other kinds, kept throughout: none of them is the saver's.
    gnome-session-inhibit --inhibit logout --inhibit-only >/dev/null 2>&1 &
    pids+=("$!")
    systemd-inhibit --what=sleep --who=lumivane-test --why=other sleep 600 &
    pids+=("$!")
    poll 5 grep -q 'flags 1$' "$work/manager.out" && poll 5 grep -qx 'inhibited sleep' "$work/logind.out" ||
      fail "the other holds were not taken"
    # hold KIND / release KIND, and the sign that the hold is taken.
    hold() {
      case "$1" in
        gnome-session-inhibit) gnome-session-inhibit --inhibit idle --inhibit-only >/dev/null 2>&1 & holder=$! ;;
        systemd-inhibit) systemd-inhibit --what=idle --who=lumivane-test --why=test sleep 600 & holder=$! ;;
        screensaver) client; lv_client_ask inhibit cookie ;;
      esac
      pids+=("${holder:-}")
      case "$1" in
        gnome-session-inhibit | screensaver) poll 5 sh -c "tail -n1 '$work/manager.out' | grep -q 'flags 9$'" ;;
        systemd-inhibit) poll 5 sh -c "tail -n1 '$work/logind.out' | grep -qx 'inhibited idle:sleep'" ;;
      esac || fail "$1: no hold"
    }
    release() {
      case "$1" in
        gnome-session-inhibit | systemd-inhibit) kill "$holder"; wait "$holder" 2>/dev/null ;;
        screensaver) lv_client_ask release released; exec 3>&- ;;
      esac
    }
    idle=2
    for kind in gnome-session-inhibit systemd-inhibit screensaver; do
      for when in before after; do
        holder=""
        input=$(now_ms)
        xdotool key shift
        [ "$when" = before ] && hold "$kind"
        watch_idle "$kind-$when" --idle 2 --delay 100000
        [ "$when" = after ] && hold "$kind"
        no_saver_for 3 "$kind, held $when the watcher started"
        released=$(now_ms)
        release "$kind"
        wait_saver 6 "$released" "$kind released"
        kill -TERM "$watcher"
        poll 5 test -s "$work/$kind-$when.status" || fail "SIGTERM did not end the watcher"
      done
    done
    grep -q 'org.freedesktop.ScreenSaver is served by another program' "$work/screensaver-before.err" ||
      fail "the desktop's org.freedesktop.ScreenSaver was not another program's"
    echo "kept throughout and holding nothing back: a logout inhibitor (flag 1), a sleep lock"
    ;;
  sway)
    lv_sway_start 2 "output HEADLESS-1 mode 640x480 position 0 0" "output HEADLESS-2 mode 320x240 position 640 0" ||
      fail "no sway"
    unset DBUS_SESSION_BUS_ADDRESS
    input=$(now_ms)
    wtype -s 100 x 2>/dev/null
    # At 10 frames a second the software-drawn saver leaves the processor to the picture checks.
    watch_idle watcher --idle 2 --delay 100000
    grep -q 'watching Wayland (org_kde_kwin_idle)' "$work/watcher.err" || fail "not watching org_kde_kwin_idle"
    # The same compositor by its socket's absolute path, and with the runtime folder spelt
    # with a trailing slash.
    second_watchers "WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR/"
    wait_saver 8 "$input" "sway, idle 2 s, from the last key"
    # Both outputs shot first, each then matched within the time it was shot at: the match
    # tool's search grows with that bound.
    shot() {
      grim -o "$1" "$work/$1.png" 2>/dev/null &&
        [ "$(convert "$work/$1.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
    }
    declare -A bound
    for output in HEADLESS-1 HEADLESS-2; do
      bound[$output]=$(clock_bound)
      poll 20 shot "$output" || fail "$output shows nothing"
    done
    for output in HEADLESS-1 HEADLESS-2; do
      line=$("$match" "$work/$output.png" --max-time "${bound[$output]}") || {
        bound[$output]=$(clock_bound)  # a shot taken while the surface was still coming
        shot "$output" && line=$("$match" "$work/$output.png" --max-time "${bound[$output]}")
      } || fail "$output does not show the effect: $line"
      echo "$output: $line"
    done
    input=$(now_ms)
    wtype -s 400 q || fail "wtype"
    poll 5 saver_gone || fail "a key did not end the saver"
    watcher_runs || fail "the watcher ended with its saver"
    echo "a key ended the saver; the watcher stays"
    wait_saver 8 "$input" "sway, next idle period, from the key"
    kill -KILL "$LV_SWAY_PID"
    wait "$LV_SWAY_PID" 2>/dev/null
    poll 5 test -s "$work/watcher.status" || fail "the watcher outlived its compositor"
    [ "$(cat "$work/watcher.status")" = "code 0" ] || fail "compositor gone: $(cat "$work/watcher.status")"
    echo "the compositor killed: the watcher ended with code 0"
    ;;
  kwin)
    lv_own_xvfb 330 399 640x480x24 || fail "no Xvfb"
    xhost +si:localuser:"$LV_WAYLAND_USER" >/dev/null
    lv_wayland_dir
    # The installed kwin_wayland carries a file capability that this kind of sandbox refuses;
    # a copy carries none.
    cp /usr/bin/kwin_wayland "$LV_WAYLAND_DIR/kwin_wayland"
    setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
      env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" DISPLAY="$DISPLAY" \
      dbus-run-session -- "$LV_WAYLAND_DIR/kwin_wayland" --x11-display "$DISPLAY" --width 640 --height 480 \
      --output-count 1 --no-lockscreen --socket wayland-1 >"$LV_WAYLAND_DIR/kwin.log" 2>&1 &
    LV_COMPOSITORS+=("$!")
    lv_wayland_wait "$!" kwin || fail "no KWin"
    # KWin itself, under dbus-run-session: stopping that one would leave KWin running.
    kwin=$(pgrep -u "$LV_WAYLAND_USER" -f "^$LV_WAYLAND_DIR/kwin_wayland" | head -n1)
    [ -n "$kwin" ] || fail "no KWin process"
    pids+=("$kwin")
    unset DBUS_SESSION_BUS_ADDRESS
    # Keys reach KWin through its window on the Xvfb, under the pointer.
    input=$(now_ms)
    xdotool mousemove 320 240 key shift
    watch_idle watcher --idle 2 --delay 100000
    grep -q 'watching Wayland (ext-idle-notify-v1)' "$work/watcher.err" || fail "not watching ext-idle-notify-v1"
    wait_saver 8 "$input" "KWin, idle 2 s, from the last key"
    poll 20 shows_effect || fail "KWin's output shows no effect"
    echo "KWin's output: $line"
    input=$(now_ms)
    xdotool key q
    poll 5 saver_gone || fail "a key did not end the saver"
    watcher_runs || fail "the watcher ended with its saver"
    echo "a key ended the saver; the watcher stays"
    wait_saver 8 "$input" "KWin, next idle period, from the key"
    kill -KILL "$kwin"
    poll 5 test -s "$work/watcher.status" || fail "the watcher outlived its compositor"
    [ "$(cat "$work/watcher.status")" = "code 0" ] || fail "compositor gone: $(cat "$work/watcher.status")"
    echo "KWin killed: the watcher ended with code 0"
    ;;
  gnome)
    # mutter and the watcher share a session bus, so both run as the unprivileged user, in a
    # runtime folder of the user's own.
    lv_make_locker_user "$LV_WAYLAND_USER"
    inner=$work/gnome
    mkdir -m 700 "$inner" && chown "$LV_WAYLAND_USER" "$inner"
    setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
      env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$inner" GSETTINGS_BACKEND=memory \
      LIBGL_ALWAYS_SOFTWARE=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" gnome-session "$saver" "$match" "$inhibit" \
      2> >(grep -v -e AccessDenied -e 'fd limit' >&2)
    exit $?
    ;;
  gnome-session)
    # (as the unprivileged user, in the session bus of the gnome case)
    # ResetIdletime, the only input a headless mutter can be given, is for tests like this one.
    MUTTER_DEBUG_RESET_IDLETIME=1 mutter --headless --wayland --virtual-monitor 640x480 >"$XDG_RUNTIME_DIR/mutter.log" 2>&1 &
    mutter=$!
    pids+=("$mutter")
    poll 15 test -S "$XDG_RUNTIME_DIR/wayland-0" || fail "mutter did not start: $(tail -3 "$XDG_RUNTIME_DIR/mutter.log")"
    export WAYLAND_DISPLAY=wayland-0
    # Its Xwayland: the lowest X display whose lock file names mutter (it reserves them).
    mutter_displays() {
      local f
      for f in /tmp/.X*-lock; do
        [ "$(tr -d ' \n\0' <"$f" 2>/dev/null)" = "$mutter" ] && { f=${f#/tmp/.X}; echo "${f%-lock}"; }
      done | sort -n
    }
    # mutter killed leaves its sockets behind: they are this user's to remove.
    trap 'lv_end_run; for n in $(mutter_displays); do rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"; done' EXIT
    reserved() { [ -n "$(mutter_displays)" ] && ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* >/dev/null 2>&1; }
    poll 10 reserved || fail "mutter reserved no X display"
    export DISPLAY XAUTHORITY
    DISPLAY=:$(mutter_displays | head -n1)
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
    reset_idle() {
      busctl --user call org.gnome.Mutter.IdleMonitor /org/gnome/Mutter/IdleMonitor/Core \
        org.gnome.Mutter.IdleMonitor ResetIdletime || fail "ResetIdletime"
    }
    input=$(now_ms)
    reset_idle
    watch_idle watcher --idle 2 --delay 100000
    grep -q 'watching GNOME (org.gnome.Mutter.IdleMonitor)' "$work/watcher.err" || fail "not watching mutter's IdleMonitor"
    wait_saver 8 "$input" "mutter, idle 2 s, from the reset idle time"
    saver_window() { xdotool search --name 'Lumivane 3D Screensaver' 2>/dev/null | head -n1; }
    poll 20 sh -c "xdotool search --name 'Lumivane 3D Screensaver' >/dev/null 2>&1" || fail "no saver window on Xwayland ($DISPLAY)"
    window=$(saver_window)
    # mutter shows it in a framed window first and makes it full screen a moment later.
    full_screen() { xwininfo -id "$window" 2>/dev/null | tr -s ' ' | grep -qx ' Width: 640' &&
      xwininfo -id "$window" | tr -s ' ' | grep -qx ' Height: 480'; }
    poll 20 full_screen || fail "the saver's window is not full screen on Xwayland: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')"
    echo "on mutter's Xwayland ($DISPLAY): full screen (640x480) $(($(now_ms) - saver_started)) ms after the saver started"
    grep -q 'offers no layer-shell' "$work/watcher.err" || fail "the saver did not say it draws through X11"
    echo "the saver said: $(grep -m1 'offers no layer-shell' "$work/watcher.err")"
    # (mutter may frame it again for a moment: each shot is of the full-screen window)
    picture() {
      full_screen && import -window "$window" "$work/shot.png" 2>/dev/null &&
        line=$("$match" "$work/shot.png" --max-time "$(clock_bound)")
    }
    poll 20 picture || fail "the saver's picture on Xwayland does not match: $line"
    echo "its picture: $line"
    # No key reaches a headless mutter's Xwayland: the saver is ended from outside, and the
    # next one comes with the next idle period after input (a reset).
    kill -TERM "$child"
    poll 5 saver_gone || fail "the saver did not end"
    input=$(now_ms)
    reset_idle
    wait_saver 8 "$input" "mutter, next idle period, from the reset"
    kill -KILL "$mutter"
    wait "$mutter" 2>/dev/null
    poll 5 test -s "$work/watcher.status" || fail "the watcher outlived mutter"
    [ "$(cat "$work/watcher.status")" = "code 0" ] || fail "mutter gone: $(cat "$work/watcher.status")"
    echo "mutter killed: the watcher ended with code 0"
    ;;
  nosession)
    (
      unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET
      lv_launch_recorded "$work" none "$saver" --idle 2 || fail "did not start"
      pids+=("$LV_RECORDER")
      poll 5 test -s "$work/none.status" || fail "no session: still running"
      [ "$(cat "$work/none.status")" = "code 0" ] || fail "no session: $(cat "$work/none.status")"
      [ "$(grep -vc Plane001 "$work/none.err")" = 1 ] || fail "not one line: $(cat "$work/none.err")"
      echo "no session: $(cat "$work/none.err") ($(cat "$work/none.status"))"
    ) || exit 1
    ;;
  autostart)
    # one_line NAME ARGS...: the run ends with 0 after one line, in $said. $program runs, under
    # env with $environment (-u VAR and VAR=VALUE words) when set.
    program=$saver environment=""
    one_line() {
      # shellcheck disable=SC2086
      lv_launch_recorded "$work" "$1" env $environment "$program" "${@:2}" || fail "$1 did not start"
      pids+=("$LV_RECORDER")
      poll 5 test -s "$work/$1.status" || fail "$1: still running"
      [ "$(cat "$work/$1.status")" = "code 0" ] || fail "$1: $(cat "$work/$1.status")"
      [ "$(cat "$work/$1.out" "$work/$1.err" | grep -vc Plane001)" = 1 ] || fail "$1: not one line"
      said=$(cat "$work/$1.out" "$work/$1.err")
    }
    export HOME=$work/home
    unset XDG_CONFIG_HOME
    entry=$HOME/.config/autostart/lumivane-idle.desktop
    one_line on --idle-autostart 600 --scale 0.5
    echo "on: $said"
    [ -f "$entry" ] || fail "no $entry"
    desktop-file-validate "$entry" || fail "desktop-file-validate reports errors"
    grep -qxF "Exec=$(readlink -f "$saver") --idle 600 --scale 0.5" "$entry" || fail "Exec: $(grep ^Exec= "$entry")"
    echo "$(grep ^Exec= "$entry") (desktop-file-validate: no errors)"
    one_line off --idle-autostart off
    echo "off: $said"
    [ ! -e "$entry" ] || fail "off left $entry"
    one_line again --idle-autostart off
    echo "off again: $said"
    XDG_CONFIG_HOME=$work/xdg one_line xdg --idle-autostart 60
    [ -f "$work/xdg/autostart/lumivane-idle.desktop" ] || fail "XDG_CONFIG_HOME not used"
    echo "XDG_CONFIG_HOME: the entry went to \$XDG_CONFIG_HOME/autostart"
    XDG_CONFIG_HOME=/proc/nothing one_line bad --idle-autostart 60
    echo "cannot write: $said"
    # No folder to write to: one line, nothing written anywhere (as root, not even /.config).
    cd "$work" || fail "cd"
    root_config=$(ls -ld --time-style=full-iso /.config 2>&1)
    touch "$work/before"
    for environment in "-u HOME -u XDG_CONFIG_HOME" "HOME= XDG_CONFIG_HOME=" "-u XDG_CONFIG_HOME HOME=home"; do
      for value in 600 off; do
        one_line nofolder --idle-autostart $value
        echo "$environment, $value: $said"
        [ -z "$(find "$work" /tmp -maxdepth 4 -newer "$work/before" -name 'lumivane-idle.desktop*' 2>/dev/null)" ] &&
          [ "$(ls -ld --time-style=full-iso /.config 2>&1)" = "$root_config" ] || fail "$environment: something written"
      done
    done
    environment=""
    # A program path the entry cannot hold: one line, nothing written.
    rm -rf "$HOME/.config"
    for name in "lumi"$'\n'"vane" "lumi"$'\e'"vane" "lumi"$'\xe9'"vane"; do
      program=$work/bin/$name
      mkdir -p "$work/bin" && cp "$saver" "$program" || fail "cannot copy the program"
      one_line badpath --idle-autostart 600
      echo "$(printf '%q' "$name"): $said"
      [ ! -e "$HOME/.config/autostart/lumivane-idle.desktop" ] || fail "$(printf '%q' "$name"): an entry written"
      rm -f "$program"
    done
    program=$saver
    # A link placed where the entry is first written is not followed: its target stays, and
    # the entry is a file of its own.
    mkdir -p "$HOME/.config/autostart"
    echo precious >"$work/target"
    ln -s "$work/target" "$entry.new"
    one_line link --idle-autostart 600
    echo "a link at $entry.new: $said"
    [ "$(cat "$work/target")" = precious ] || fail "the link's target was written"
    [ -f "$entry" ] && [ ! -L "$entry" ] && [ ! -e "$entry.new" ] || fail "the entry: $(ls -l "$entry"*)"
    desktop-file-validate "$entry" || fail "desktop-file-validate reports errors"
    echo "the link's target untouched; the entry a file of its own (desktop-file-validate: no errors)"
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "ok: $scenario"
