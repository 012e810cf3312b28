# The core's source list for each build, taken from a checkout that lies under folders named
# after both platforms: only folders below src/ may decide what is left out.
include("${SCRIPTS}/sources.cmake")

set(root "/home/dev/linux/win32/checkout/src")
set(files
  shell/app.cpp
  shell/win32/main.cpp
  shell/linux/main.cpp
  shell/linux/hack_options.cpp
  shell/win32/preview_win32.cpp
  platform/common.cpp
  platform/linux/platform_linux.cpp
  platform/win32/platform_win32.cpp
  about/linux/about_x11.cpp
  sound/win32/dsound_device.cpp
  model/win32ish/not_a_platform.cpp)
set(all "")
foreach(file IN LISTS files)
  list(APPEND all "${root}/${file}")
endforeach()

# What each build's core compiles (paths below src/).
set(wanted_linux shell/app.cpp shell/linux/hack_options.cpp platform/common.cpp platform/linux/platform_linux.cpp
  about/linux/about_x11.cpp model/win32ish/not_a_platform.cpp)
set(wanted_win32 shell/app.cpp shell/win32/preview_win32.cpp platform/common.cpp platform/win32/platform_win32.cpp
  sound/win32/dsound_device.cpp model/win32ish/not_a_platform.cpp)
set(failed FALSE)
foreach(platform linux win32)
  set(wanted ${wanted_${platform}})
  lumivane_platform_sources(got "${root}" ${platform} ${all})
  list(TRANSFORM got REPLACE "^${root}/" "")
  if(NOT got STREQUAL wanted)
    message(SEND_ERROR "${platform} build under ${root}:\n  got    ${got}\n  wanted ${wanted}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "source lists depend on where the checkout lies")
endif()
