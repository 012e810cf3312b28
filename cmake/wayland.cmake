# Wayland for the core (Linux): libwayland-client with EGL, and protocol code generated from
# XML. Included by each subsystem that speaks a Wayland protocol; read once.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LV_WAYLAND REQUIRED IMPORTED_TARGET GLOBAL wayland-client wayland-egl egl)
pkg_get_variable(LV_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(LV_WAYLAND_SCANNER wayland-scanner REQUIRED)
target_link_libraries(lumivane_core PUBLIC PkgConfig::LV_WAYLAND)

# lumivane_wayland_protocol(<name> <xml> <target>): client header and glue code for <target>.
function(lumivane_wayland_protocol name xml target)
  set(out "${CMAKE_BINARY_DIR}/wayland-protocols")
  file(MAKE_DIRECTORY "${out}")
  set(header "${out}/${name}-client-protocol.h")
  set(code "${out}/${name}-protocol.c")
  add_custom_command(OUTPUT "${header}" COMMAND "${LV_WAYLAND_SCANNER}" client-header "${xml}" "${header}"
                     DEPENDS "${xml}" VERBATIM)
  add_custom_command(OUTPUT "${code}" COMMAND "${LV_WAYLAND_SCANNER}" private-code "${xml}" "${code}"
                     DEPENDS "${xml}" VERBATIM)
  target_sources(${target} PRIVATE "${header}" "${code}")
  target_include_directories(${target} PUBLIC "${out}")
endfunction()
