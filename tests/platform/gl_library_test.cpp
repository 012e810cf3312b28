// The GL entry points must outlive the loader's own use of the library: GLFW 3.4 opens
// libGLX.so.0, not libGL.so.1, so nothing else may be holding the library they came from.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/platform.h"

namespace {

TEST(GlLibrary, EntryPointsStayLoadedAfterTheLoaderCloses) {
  // This binary starts no GLFW and links no GL: only the loader can hold the library.
  ASSERT_EQ(dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD), nullptr);
  ASSERT_TRUE(platform::OpenGlLibrary());
  const platform::GlProc clear = platform::GetGlProcAddress("glClear");
  ASSERT_NE(clear, nullptr);
  platform::CloseGlLibrary();
  Dl_info where{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(clear), &where), 0) << "glClear points into an unloaded library";
  EXPECT_NE(dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD), nullptr);
  // A second round resolves the same entry points.
  ASSERT_TRUE(platform::OpenGlLibrary());
  EXPECT_EQ(platform::GetGlProcAddress("glClear"), clear);
  platform::CloseGlLibrary();
}

}  // namespace
