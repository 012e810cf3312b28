# The 32-bit Windows build.
set(LV_MINGW_TRIPLE i686-w64-mingw32)
set(LV_MINGW_PROCESSOR i686)
include("${CMAKE_CURRENT_LIST_DIR}/mingw.cmake")
