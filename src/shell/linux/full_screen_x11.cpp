// X11: the saver's windows stand outside the window manager's hands (override-redirect), so
// no manager moves them, frames them or keeps its panels above them, and the saver takes the
// keyboard and the pointer with grabs, as lockers do. The grabs go with the connection when
// the process ends, however it ends. Where the desktop draws its own lock (GNOME Shell), a
// grab of ours would keep that lock out: the saver takes the input focus instead.
#include <X11/Xlib.h>

#include <GLFW/glfw3.h>

#include <cstdio>

#include "platform/linux/x11.h"
#include "platform/platform.h"
#include "session/saver_watch.h"
#include "shell/full_screen.h"
#include "shell/linux/held_keys.h"

extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

namespace {

GLFWwindow* gInputWindow = nullptr;
bool gKeyboardTaken = false;
bool gPointerTaken = false;
bool gFocusOnly = false;

// Keys come to the focused window, and the pointer's moves to our windows under it, with no
// grab held; the desktop may move the focus away (a notification), so it is taken back.
void KeepFocus() {
  Display* display = glfwGetX11Display();
  const Window window = glfwGetX11Window(gInputWindow);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus != window) XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
}
HeldKeys gHeldKeys;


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
  const bool xwayland = platform::x11::IsXwayland(display);
  if (xwayland) {
    int x = 0, y = 0;
    glfwGetWindowPos(primary, &x, &y);
    platform::x11::MakeFocusWindow(display, x, y);
  }
  // Read before the saver takes the keys (by grabs, or by the focus): a key down now is the
  // one that started it (GLFW's scancode on X11 is the X keycode).
  HeldKeys::Keymap keymap = {};
  XQueryKeymap(display, keymap);
  gHeldKeys.Start(keymap);
  if (!xwayland && session::DesktopLocksItself()) {
    // GNOME Shell on X11 asks for the keyboard once when it locks, and does not lock while
    // another client holds it. (Through Xwayland our grabs never reach its compositor.)
    gFocusOnly = true;
    KeepFocus();
    return;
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
  if (gFocusOnly) {
    KeepFocus();
  } else if (!gKeyboardTaken || !gPointerTaken) {
    TryGrabs();
  }
  if (gHeldKeys.Any()) {
    HeldKeys::Keymap keymap = {};
    XQueryKeymap(display, keymap);
    gHeldKeys.Look(keymap);
  }
}

bool KeyEndsSaver(int scancode, int action) { return gHeldKeys.Ends(scancode, action); }

unsigned long OwnWindowsClient() {
  // Our windows are the GLFW connection's: their ids carry its client's base.
  unsigned long base = 0, mask = 0;
  platform::x11::ClientIds(glfwGetX11Display(), &base, &mask);
  return base;
}
