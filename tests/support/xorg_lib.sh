# A private Xorg server with the dummy driver, whose RandR outputs GLFW and window managers
# list as monitors (sourced after e2e_lib.sh). Needs root.

# lv_free_display FIRST LAST: the first display number in that range with no server.
lv_free_display() {
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
  return 1
}
lv_answers() { xdpyinfo -display ":$1" >/dev/null 2>&1; }

# lv_xorg_dummy_start LOG: starts it on a free display from 210 to 249, exports DISPLAY and
# sets $LV_XORG_PID. Otherwise $LV_WHY says why, and the status is 2 where this host cannot
# run it at all, 1 where it failed.
lv_xorg_dummy_start() {
  local n
  LV_XORG_PID="" LV_WHY=""
  [ "$(id -u)" = 0 ] || { LV_WHY="Xorg needs root here"; return 2; }
  command -v Xorg >/dev/null && [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    { LV_WHY="no Xorg with the dummy driver (xserver-xorg-core, xserver-xorg-video-dummy)"; return 2; }
  n=$(lv_free_display 210 249) || { LV_WHY="no free display number"; return 2; }
  Xorg ":$n" -config "$(dirname "${BASH_SOURCE[0]}")/xorg-dummy.conf" -noreset -nolisten tcp -novtswitch -sharevts \
    -logfile "$1" >/dev/null 2>&1 &
  LV_XORG_PID=$!
  poll 30 lv_answers "$n" && kill -0 "$LV_XORG_PID" 2>/dev/null || { LV_WHY="Xorg :$n did not start"; return 1; }
  export DISPLAY=":$n"
}

# A modeline of the given size for xrandr (gtf ships with the X server).
lv_add_mode() {  # lv_add_mode NAME WIDTH HEIGHT
  # shellcheck disable=SC2046
  xrandr --newmode "$1" $(gtf "$2" "$3" 60 | awk '/Modeline/ { $1 = ""; $2 = ""; print }') 2>/dev/null
}
lv_output_on() {  # lv_output_on OUTPUT WIDTH HEIGHT X Y
  local mode=m$2x$3
  lv_add_mode "$mode" "$2" "$3"
  xrandr --addmode "$1" "$mode" && xrandr --output "$1" --mode "$mode" --pos "$4x$5" &&
    xrandr >/dev/null  # the dummy driver reports the output connected only at the next query
}

# lv_monitors: the monitors as RandR lists them now, one "W H X Y" a line, primary first.
lv_monitors() {
  xrandr --listmonitors 2>/dev/null | awk 'NR > 1 {
    split($3, g, /[\/x+]/); line = g[1] " " g[3] " " g[5] " " g[6]
    if ($2 ~ /\*/) primary = line; else others = others line "\n" }
    END { if (primary != "") print primary; printf "%s", others }'
}
