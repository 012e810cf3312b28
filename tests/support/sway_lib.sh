# Real Wayland compositors for the end-to-end tests (sourced after e2e_lib.sh).
# sway refuses to run as root, so each runs as the unprivileged test user, in a runtime
# folder of its own (mode 0700), with the headless backend and the pixman renderer. Clients
# started by the tests run as root and reach its socket through that folder.

LV_WAYLAND_USER=lumivane-test
# A command that lv_sway_start and lv_labwc_start run their compositor under (chroot ROOT, to
# run another release's); empty for this machine's own. LV_COMPOSITOR_ROOT in the environment
# sets it for a script started by one that made the root.
LV_COMPOSITOR_PREFIX=()
[ -n "${LV_COMPOSITOR_ROOT:-}" ] && LV_COMPOSITOR_PREFIX=(chroot "$LV_COMPOSITOR_ROOT")
LV_COMPOSITORS=()
LV_SESSIONS=()

# lv_sway_start OUTPUTS [CONFIG LINE]...: a fresh headless sway with OUTPUTS outputs (sway
# keeps seat and focus state from one client to the next: a case gets its own). Exports
# XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK; $LV_SWAY_PID is sway's own pid.
lv_sway_start() {
  local outputs=$1
  shift
  lv_wayland_dir
  printf '%s\n' "$@" >"$LV_WAYLAND_DIR/config"
  chown "$LV_WAYLAND_USER" "$LV_WAYLAND_DIR/config"
  # setpriv execs sway itself, so $! is the compositor (to kill it in a test).
  "${LV_COMPOSITOR_PREFIX[@]}" setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS="$outputs" WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$LV_WAYLAND_DIR/config" >"$LV_WAYLAND_DIR/sway.log" 2>&1 &
  LV_SWAY_PID=$!
  LV_COMPOSITORS+=("$LV_SWAY_PID")
  lv_wayland_wait "$LV_SWAY_PID" sway || return 1
  poll 10 lv_sway_ipc_ready || { echo "sway: no IPC socket"; return 1; }
  # The outputs are sized by the config once sway has read it.
  poll 10 lv_sway_outputs_are "$outputs" || { echo "sway: not $outputs outputs"; return 1; }
}

# lv_labwc_start: labwc (Raspberry Pi OS's compositor, on wlroots) headless with one output, at
# wlroots' headless size. Exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
lv_labwc_start() {
  lv_wayland_dir
  mkdir -p "$LV_WAYLAND_DIR/labwc"
  chown -R "$LV_WAYLAND_USER" "$LV_WAYLAND_DIR/labwc"
  "${LV_COMPOSITOR_PREFIX[@]}" setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 \
    labwc -C "$LV_WAYLAND_DIR/labwc" >"$LV_WAYLAND_DIR/labwc.log" 2>&1 &
  LV_LABWC_PID=$!
  LV_COMPOSITORS+=("$LV_LABWC_PID")
  lv_wayland_wait "$LV_LABWC_PID" labwc
}

# lv_sway_nested OUTPUTS CONFIG_LINE...: a sway inside the running one (the wayland backend:
# each output is a window of the outer sway), in the same runtime folder. Sets
# $LV_NESTED_DISPLAY and $LV_NESTED_SWAYSOCK; the outer sway's stay exported.
lv_sway_nested() {
  local outputs=$1
  shift
  printf '%s\n' "$@" >"$LV_WAYLAND_DIR/nested.config"
  chown "$LV_WAYLAND_USER" "$LV_WAYLAND_DIR/nested.config"
  local before
  before=$(ls "$LV_WAYLAND_DIR")
  setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
    WLR_BACKENDS=wayland WLR_WL_OUTPUTS="$outputs" WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$LV_WAYLAND_DIR/nested.config" >"$LV_WAYLAND_DIR/nested.log" 2>&1 &
  LV_NESTED_PID=$!
  LV_COMPOSITORS+=("$LV_NESTED_PID")
  local f
  lv_nested_ready() {
    for f in "$LV_WAYLAND_DIR"/wayland-[0-9] "$LV_WAYLAND_DIR"/sway-ipc.*.sock; do
      [ -S "$f" ] && ! grep -qx "$(basename "$f")" <<<"$before" && return 0
    done
    return 1
  }
  poll 10 lv_nested_ready || { echo "nested sway did not start"; cat "$LV_WAYLAND_DIR/nested.log"; return 1; }
  sleep 0.5
  LV_NESTED_DISPLAY="" LV_NESTED_SWAYSOCK=""
  for f in "$LV_WAYLAND_DIR"/wayland-[0-9]; do
    grep -qx "$(basename "$f")" <<<"$before" || LV_NESTED_DISPLAY=$(basename "$f")
  done
  for f in "$LV_WAYLAND_DIR"/sway-ipc.*.sock; do
    grep -qx "$(basename "$f")" <<<"$before" || LV_NESTED_SWAYSOCK=$f
  done
  [ -n "$LV_NESTED_DISPLAY" ] && [ -n "$LV_NESTED_SWAYSOCK" ]
}

# lv_weston_start: weston's headless backend, a compositor without layer-shell.
lv_weston_start() {
  lv_wayland_dir
  setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" \
    weston --backend=headless-backend.so --socket=wayland-1 --idle-time=0 >"$LV_WAYLAND_DIR/weston.log" 2>&1 &
  LV_WESTON_PID=$!
  LV_COMPOSITORS+=("$LV_WESTON_PID")
  lv_wayland_wait "$LV_WESTON_PID" weston
}

# lv_phoc_start: phoc (Phosh's compositor, on wlroots) headless with two outputs, 640x480 and
# 320x240. Without Xwayland (whose start makes one) it offers no wl_seat until an input
# device exists, as on a phone or tablet with no keyboard attached.
lv_phoc_start() {
  lv_wayland_dir
  printf '%s\n' "[core]" "xwayland = false" "[output:HEADLESS-1]" "mode = 640x480" "x = 0" "y = 0" \
    "[output:HEADLESS-2]" "mode = 320x240" "x = 640" "y = 0" >"$LV_WAYLAND_DIR/phoc.ini"
  chown "$LV_WAYLAND_USER" "$LV_WAYLAND_DIR/phoc.ini"
  setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" GSETTINGS_BACKEND=memory \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 \
    phoc -C "$LV_WAYLAND_DIR/phoc.ini" >"$LV_WAYLAND_DIR/phoc.log" 2>&1 &
  LV_PHOC_PID=$!
  LV_COMPOSITORS+=("$LV_PHOC_PID")
  lv_wayland_wait "$LV_PHOC_PID" phoc
}

# lv_kwin_start OUTPUTS: KWin (KDE Plasma's compositor) nested in the X display of $DISPLAY,
# each output a 640x480 window there, placed side by side; $LV_KWIN_WINDOWS lists them in
# output order. Its binary carries a file capability (cap_sys_resource) that this sandbox
# refuses, so it runs from a copy (cp drops it), under a session bus of its own.
lv_kwin_start() {
  local outputs=$1
  lv_wayland_dir
  cp /usr/bin/kwin_wayland "$LV_WAYLAND_DIR/kwin_wayland"
  setpriv --reuid="$LV_WAYLAND_USER" --regid="$LV_WAYLAND_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$LV_WAYLAND_DIR" XDG_RUNTIME_DIR="$LV_WAYLAND_DIR" DISPLAY="$DISPLAY" \
    dbus-run-session -- "$LV_WAYLAND_DIR/kwin_wayland" --x11-display "$DISPLAY" --width 640 --height 480 \
    --output-count "$outputs" --xwayland --no-lockscreen --socket wayland-1 >"$LV_WAYLAND_DIR/kwin.log" 2>&1 &
  # dbus-run-session ends with KWin and takes its bus with it: it is waited for, KWin is stopped.
  LV_SESSIONS+=("$!")
  lv_wayland_wait "$!" kwin || return 1
  lv_kwin_pid() { LV_KWIN_PID=$(pgrep -P "${LV_SESSIONS[-1]}" -x kwin_wayland); }
  poll 5 lv_kwin_pid || { echo "kwin: no process"; return 1; }
  LV_COMPOSITORS+=("$LV_KWIN_PID")
  lv_kwin_windows() {
    mapfile -t LV_KWIN_WINDOWS < <(xwininfo -root -children | grep -F '"KDE Wayland Compositor (wayland-1)' |
      awk '{ print $1 }' | sort)
    [ "${#LV_KWIN_WINDOWS[@]}" -eq "$outputs" ]
  }
  poll 10 lv_kwin_windows || { echo "kwin: not $outputs windows"; return 1; }
  local i
  for i in "${!LV_KWIN_WINDOWS[@]}"; do xdotool windowmove "${LV_KWIN_WINDOWS[$i]}" $((i * 640)) 0; done
}

# lv_compositors_stop: every compositor this run started, and their folders.
lv_compositors_stop() {
  local p
  # A compositor a test stopped (SIGSTOP) takes the signal once it goes on.
  for p in "${LV_COMPOSITORS[@]}"; do kill "$p" 2>/dev/null && kill -CONT "$p" 2>/dev/null; done
  for p in "${LV_COMPOSITORS[@]}" "${LV_SESSIONS[@]}"; do wait "$p" 2>/dev/null; done
  LV_COMPOSITORS=() LV_SESSIONS=()
  [ -n "${LV_WAYLAND_DIR:-}" ] && rm -rf "$LV_WAYLAND_DIR"
  LV_WAYLAND_DIR=""
}

lv_wayland_dir() {
  lv_make_locker_user "$LV_WAYLAND_USER"
  LV_WAYLAND_DIR=$(mktemp -d /tmp/lv-wayland.XXXXXX)
  chown "$LV_WAYLAND_USER" "$LV_WAYLAND_DIR"
  chmod 700 "$LV_WAYLAND_DIR"
  export XDG_RUNTIME_DIR=$LV_WAYLAND_DIR
  unset SWAYSOCK
}

# lv_wayland_wait PID NAME: its first socket, exported as WAYLAND_DISPLAY.
lv_wayland_wait() {
  lv_first_socket() { ls "$LV_WAYLAND_DIR" | grep -E '^wayland-[0-9]+$' | head -n1; }
  lv_has_socket() { [ -n "$(lv_first_socket)" ]; }
  poll 15 lv_has_socket || {
    echo "$2 did not start:"
    tail -5 "$LV_WAYLAND_DIR/$2.log"
    return 1
  }
  kill -0 "$1" 2>/dev/null || { echo "$2 died:"; tail -5 "$LV_WAYLAND_DIR/$2.log"; return 1; }
  export WAYLAND_DISPLAY
  WAYLAND_DISPLAY=$(lv_first_socket)
}

lv_sway_ipc_ready() {
  local f
  for f in "$LV_WAYLAND_DIR"/sway-ipc.*.sock; do
    [ -S "$f" ] && { export SWAYSOCK=$f; return 0; }
  done
  return 1
}

lv_sway_outputs_are() { [ "$(swaymsg -t get_outputs 2>/dev/null | grep -c '"name"')" -eq "$1" ]; }

# lv_wayland_case: what every Wayland end-to-end script starts with. Root is needed to make the
# unprivileged user sway runs as (it refuses root): without it, a skip. Sets $work (a folder
# readable by that user) and $pids (killed on exit, after lv_case_cleanup when the script
# defines one), and stops the compositors on exit.
lv_wayland_case() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root, to make the unprivileged user that sway (which refuses root) runs as"
    exit 77
  fi
  work=$(mktemp -d)
  chmod 755 "$work"
  pids=()
  trap lv_wayland_case_end EXIT
}
lv_wayland_case_end() {
  local p
  declare -F lv_case_cleanup >/dev/null && lv_case_cleanup
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  lv_compositors_stop
  rm -rf "$work"
}

# lv_end_run: what a script that starts savers, compositors and its own Xvfb leaves behind at
# its exit: the processes in $pids, the compositors, the Xvfb, and $work.
lv_end_run() {
  local p
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  lv_compositors_stop
  [ -n "${LV_OWN_XVFB:-}" ] && kill "$LV_OWN_XVFB" 2>/dev/null && wait "$LV_OWN_XVFB" 2>/dev/null
  rm -rf "$work"
}
