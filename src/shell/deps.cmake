# Windows: the preview's adoption layer is C built against GLFW's internal headers of the
# very source tree the static GLFW came from (scripts/setup keeps both). It must not see
# GLFW_INCLUDE_NONE, which GLFW's internal header refuses, so it is a library of its own.
if(WIN32)
  set(LV_GLFW_INTERNAL "${LUMIVANE_DEPS}/glfw-src/src")
  set(LV_GLFW_CONFIG "${LUMIVANE_DEPS}/glfw-build${LV_WIN_SUFFIX}/src")
  if(NOT EXISTS "${LV_GLFW_INTERNAL}/internal.h" OR NOT EXISTS "${LV_GLFW_CONFIG}/glfw_config.h")
    message(FATAL_ERROR "GLFW's source or build tree is missing under ${LUMIVANE_DEPS}: run scripts/setup")
  endif()
  add_library(lv_glfw_adopt STATIC "${CMAKE_CURRENT_LIST_DIR}/win32/glfw_adopt_win32.c")
  target_include_directories(lv_glfw_adopt PRIVATE "${LV_GLFW_INTERNAL}" "${LV_GLFW_CONFIG}")
  target_compile_definitions(lv_glfw_adopt PRIVATE _GLFW_USE_CONFIG_H)
  target_link_libraries(lv_glfw_adopt PRIVATE "${LV_GLFW_ROOT}/lib/libglfw3.a" gdi32 user32)
  target_link_libraries(lumivane_core PUBLIC lv_glfw_adopt)
endif()

# Linux: the Wayland shell (layer-shell surfaces with EGL): layer-shell from wlroots' source
# that scripts/setup keeps, xdg-shell from wayland-protocols (layer-shell's popups name it).
if(NOT WIN32)
  include("${CMAKE_SOURCE_DIR}/cmake/wayland.cmake")
  set(LV_WLR_PROTOCOLS "${LUMIVANE_DEPS}/wlr-protocols")
  if(NOT EXISTS "${LV_WLR_PROTOCOLS}/wlr-layer-shell-unstable-v1.xml")
    message(FATAL_ERROR "The layer-shell protocol is missing under ${LV_WLR_PROTOCOLS}: run scripts/setup")
  endif()
  lumivane_wayland_protocol(xdg-shell "${LV_WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml" lumivane_core)
  lumivane_wayland_protocol(wlr-layer-shell-unstable-v1 "${LV_WLR_PROTOCOLS}/wlr-layer-shell-unstable-v1.xml"
                            lumivane_core)
endif()
