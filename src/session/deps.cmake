# Linux: the session watchers. sd-bus (libsystemd) for logind, the inhibit service and
# GNOME's idle monitor; XSync and DPMS (libXext) for the X server's idle time and the
# monitors' power; XInput 2 (libXi) for input under a saver's grabs; and the two Wayland idle
# protocols: ext-idle-notify-v1 from wayland-protocols, org_kde_kwin_idle from KDE's
# plasma-wayland-protocols (the protocol sway 1.7 and KWin 5.27 offer).
if(NOT WIN32)
  include("${CMAKE_SOURCE_DIR}/cmake/wayland.cmake")
  pkg_check_modules(LV_SYSTEMD REQUIRED IMPORTED_TARGET GLOBAL libsystemd)
  find_package(X11 REQUIRED)
  if(NOT TARGET X11::Xext OR NOT TARGET X11::Xi)
    message(FATAL_ERROR "libXext (XSync) or libXi (XInput 2) is missing: run scripts/setup")
  endif()
  set(LV_EXT_IDLE_XML "${LV_WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml")
  find_file(LV_KDE_IDLE_XML idle.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH)
  if(NOT EXISTS "${LV_EXT_IDLE_XML}" OR NOT LV_KDE_IDLE_XML)
    message(FATAL_ERROR "The idle protocols' XML is missing (wayland-protocols, plasma-wayland-protocols): run scripts/setup")
  endif()
  lumivane_wayland_protocol(ext-idle-notify-v1 "${LV_EXT_IDLE_XML}" lumivane_core)
  lumivane_wayland_protocol(idle "${LV_KDE_IDLE_XML}" lumivane_core)
  target_link_libraries(lumivane_core PUBLIC PkgConfig::LV_SYSTEMD X11::Xext X11::Xi)
endif()
