// GLFW 3.4 chooses its platform at glfwInit: built with X11 and Wayland, it takes Wayland when
// a compositor answers, and every X11 call of ours (glfwGetX11Display and the rest) then
// fails. GLFW 3.3, which Debian 12 has, knows only the platform it was built for. The build may
// be against 3.3's header and run with 3.4's library, so the version and the 3.4 functions are
// read at run time.
#include <dlfcn.h>

#include <GLFW/glfw3.h>

#include <cstdio>

#include "shell/windowing.h"

namespace {
// GLFW 3.4's values, which 3.3's header does not have.
constexpr int kPlatformHint = 0x00050003;  // GLFW_PLATFORM
constexpr int kPlatformX11 = 0x00060004;   // GLFW_PLATFORM_X11
}  // namespace

bool ChooseWindowingPlatform() {
  int major = 0, minor = 0, revision = 0;
  glfwGetVersion(&major, &minor, &revision);
  if (major < 3 || (major == 3 && minor < 4)) return true;
  using PlatformSupported = int (*)(int);
  auto supported = reinterpret_cast<PlatformSupported>(dlsym(RTLD_DEFAULT, "glfwPlatformSupported"));
  if (supported != nullptr && supported(kPlatformX11) == GLFW_FALSE) {
    std::fprintf(stderr, "lumivane: this GLFW (%d.%d.%d) was built without X11: the saver cannot draw through X11\n",
                 major, minor, revision);
    return false;
  }
  glfwInitHint(kPlatformHint, kPlatformX11);
  return true;
}
