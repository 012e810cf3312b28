# lumivane_platform_sources(<out-var> <root> <platform> <file>...)
# Of the given files (absolute paths under <root>), those that the <platform> build compiles
# into the core: files under a folder named after the other platform ("win32/" or "linux/")
# are left out, and so are the entry points (shell/<platform>/main.cpp), which go with the
# executable. Folders are judged by the path below <root> alone: a checkout that lies under
# a folder named "win32" or "linux" keeps its sources.
function(lumivane_platform_sources out root platform)
  if(platform STREQUAL "win32")
    set(other linux)
  else()
    set(other win32)
  endif()
  set(kept "")
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH relative "${root}" "${file}")
    if(relative MATCHES "(^|/)${other}/" OR relative MATCHES "^shell/(win32|linux)/main\\.cpp$")
      continue()
    endif()
    list(APPEND kept "${file}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()
