// Linux stand-ins for the Win32 services the core uses.
#include "platform/platform.h"
#include "platform/linux/resource_table.h"
#include "platform/linux/x11.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace platform {
namespace detail {
void showNativeMessageBox(const std::string& text, const std::string& title, unsigned) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
}
}  // namespace detail

namespace {
std::vector<ResourceEntry>& resourceTable() {
  static std::vector<ResourceEntry> table;
  return table;
}
}  // namespace

ResourceRegistration::ResourceRegistration(const ResourceEntry* entries, std::size_t count) {
  resourceTable().insert(resourceTable().end(), entries, entries + count);
}

bool FindResourceData(int id, const char* type, ResourceData* out) {
  *out = ResourceData{};
  if (type == nullptr) return false;
  for (const ResourceEntry& entry : resourceTable()) {
    // Win32 compares resource type names without regard to case.
    if (entry.id == id && strcasecmp(entry.type, type) == 0) {
      out->bytes = entry.bytes;
      out->size = entry.size;
      return true;
    }
  }
  return false;
}

int OsVersionNumber() {
  // Any desktop this build runs on is "version 6.2 or later": take the video-mode size.
  return 62;
}

namespace {
Display* sharedDisplay() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

bool windowAttributes(NativeWindow window, XWindowAttributes* attributes) {
  Display* display = sharedDisplay();
  if (display == nullptr || !x11::IsWindowId(window)) return false;
  return x11::TrapErrors(display, [&] {
    return XGetWindowAttributes(display, static_cast<Window>(window), attributes) != 0;
  });
}
}  // namespace

bool GetWindowClientSize(NativeWindow window, int* width, int* height) {
  XWindowAttributes attributes;
  if (!windowAttributes(window, &attributes)) {
    *width = 0;
    *height = 0;
    return false;
  }
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

bool IsWindowEnabled(NativeWindow window) {
  XWindowAttributes attributes;
  return windowAttributes(window, &attributes);
}

std::vector<ScreenRect> ListMonitorRects() { return {}; }

// A box here is a line on standard error: it never waits, so there is nothing to watch.
void SetMessageBoxHost(NativeWindow) {}
void ClearMessageBoxHost() {}

void DebugOutput(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

bool OpenUrl(const char* url) {
  char opener[] = "xdg-open";
  char* argv[] = {opener, const_cast<char*>(url), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open hands the link over and returns; reap it so no zombie is left.
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SleepMilliseconds(unsigned milliseconds) {
  timespec t{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

void SleepMicroseconds(unsigned microseconds) {
  timespec t{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

namespace {
void* glLibrary = nullptr;
using GetProcAddressFn = GlProc (*)(const unsigned char*);
GetProcAddressFn glxGetProcAddress = nullptr;

// libGL.so.1 carries both the GL functions and GLX. Where only GLVND's split libraries are
// installed, the GL functions are in libOpenGL.so.0 and the lookup is in libGLX.so.0.
void* openGl(void** lookupLibrary) {
  if (void* whole = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL)) {
    *lookupLibrary = whole;
    return whole;
  }
  void* functions = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_GLOBAL);
  *lookupLibrary = dlopen("libGLX.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (functions == nullptr) return *lookupLibrary;
  return functions;
}
}  // namespace

bool OpenGlLibrary() {
  if (glLibrary == nullptr) {
    void* lookup = nullptr;
    glLibrary = openGl(&lookup);
    if (lookup != nullptr) {
      glxGetProcAddress = reinterpret_cast<GetProcAddressFn>(dlsym(lookup, "glXGetProcAddressARB"));
    }
  }
  return glLibrary != nullptr;
}

GlProc GetGlProcAddress(const char* name) {
  if (glLibrary == nullptr) return nullptr;
  // Exported symbols first: glXGetProcAddress answers non-null even for names no driver has.
  if (void* symbol = dlsym(glLibrary, name)) return reinterpret_cast<GlProc>(symbol);
  return glxGetProcAddress != nullptr ? glxGetProcAddress(reinterpret_cast<const unsigned char*>(name)) : nullptr;
}

void CloseGlLibrary() {
  // Nothing is released: the table's entry points live in these libraries, and no other
  // library's reference to them can be relied on (GLFW 3.3 opens libGL.so.1, GLFW 3.4
  // libGLX.so.0, EGL neither), so they stay loaded for the whole run.
}

}  // namespace platform
