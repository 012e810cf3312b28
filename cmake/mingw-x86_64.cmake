# The 64-bit Windows build.
set(LV_MINGW_TRIPLE x86_64-w64-mingw32)
set(LV_MINGW_PROCESSOR x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw.cmake")
