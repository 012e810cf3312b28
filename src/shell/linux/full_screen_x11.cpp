// X11: the saver's windows stand outside the window manager's hands (override-redirect), so
// no manager moves them, frames them or keeps its panels above them, and the saver takes the
// keyboard and the pointer with grabs, as lockers do. The grabs go with the connection when
// the process ends, however it ends.
#include <X11/Xlib.h>

#include <GLFW/glfw3.h>

#include <cstdio>

#include "platform/linux/x11.h"
#include "platform/platform.h"
#include "shell/full_screen.h"

extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

namespace {

GLFWwindow* gInputWindow = nullptr;
bool gKeyboardTaken = false;
bool gPointerTaken = false;

bool TryGrabs() {
  Display* display = glfwGetX11Display();
  const Window window = glfwGetX11Window(gInputWindow);
  if (!gKeyboardTaken) gKeyboardTaken = platform::x11::GrabKeyboard(display, window);
  if (!gPointerTaken) gPointerTaken = platform::x11::GrabPointer(display, window);
  return gKeyboardTaken && gPointerTaken;
}

}  // namespace

GLFWmonitor* PrimaryFullScreenMonitor() { return nullptr; }

void KeepFromWindowManager(GLFWwindow* window) {
  platform::x11::SetOverrideRedirect(glfwGetX11Display(), glfwGetX11Window(window));
}

void TakeInput(GLFWwindow* primary) {
  gInputWindow = primary;
  // Xwayland hands keys only to a window its compositor focuses, and a grab does not reach
  // past the compositor, which focuses no override-redirect window: there a small managed
  // window of ours, under the covers, takes the focus. Elsewhere the focus stays where it is,
  // to be found there again when the saver ends.
  Display* display = glfwGetX11Display();
  if (platform::x11::IsXwayland(display)) {
    int x = 0, y = 0;
    glfwGetWindowPos(primary, &x, &y);
    platform::x11::MakeFocusWindow(display, x, y);
  }
  // What started the saver may hold a grab for a moment (a menu closing, a hot key's
  // release): give it half a second before saying anything.
  for (int tries = 0; !TryGrabs() && tries < 10; ++tries) platform::SleepMilliseconds(50);
  if (!gKeyboardTaken || !gPointerTaken) {
    std::fprintf(stderr, "lumivane: another program holds the %s: the saver takes it once that program lets go\n",
                 !gKeyboardTaken && !gPointerTaken ? "keyboard and the pointer"
                 : !gKeyboardTaken                 ? "keyboard"
                                                   : "pointer");
  }
}

void KeepInputAndStacking(GLFWwindow* const* windows, int count) {
  if (gInputWindow == nullptr) return;
  Display* display = glfwGetX11Display();
  for (int i = 0; i < count; ++i) XRaiseWindow(display, glfwGetX11Window(windows[i]));
  if (!gKeyboardTaken || !gPointerTaken) TryGrabs();
}

unsigned long OwnWindowsClient() {
  // Our windows are the GLFW connection's: their ids carry its client's base.
  unsigned long base = 0, mask = 0;
  platform::x11::ClientIds(glfwGetX11Display(), &base, &mask);
  return base;
}
