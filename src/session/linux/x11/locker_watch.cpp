#include "session/linux/x11/locker_watch.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/linux/process_linux.h"
#include "session/linux/desktop_lock.h"
#include "session/linux/step_aside.h"
#include "session/linux/x11/cover_windows.h"
#include "session/linux/x11/grab_record.h"
#include "session/linux/x11/screen_dark.h"
#include "session/linux/x11/xscreensaver_status.h"
#include "session/saver_watch.h"

namespace session::x11 {
namespace {

using Clock = std::chrono::steady_clock;

// DPMS sends no event when the monitors power down: it is asked this often.
constexpr auto kPowerLook = std::chrono::seconds(1);

struct Watch {
  Display* display = nullptr;  // the watch's own connection, used by the watch's thread alone
  Window root = 0;
  CoverWindows covers;
  ScreenDark dark;
  XScreensaverStatus xscreensaver;
  GrabRecord grabs;
  // The watch's questions about single windows, over XCB, whose errors come back as values.
  xcb_connection_t* questions = nullptr;
};

Watch gWatch;
bool gWatchOpen = false;

void Judge(const XEvent& event) {
  Watch& w = gWatch;
  if (w.covers.CoverShown(event)) StepAside("a screen locker covers the screen");
  if (const char* why = w.xscreensaver.FromEvent(event)) StepAside(why);
  if (const char* why = w.dark.FromEvent(event)) StepAside(why);
}

void RunWatch() {
  platform::KeepStopSignalsOffThisThread();
  Watch& w = gWatch;
  auto nextPowerLook = Clock::now();
  for (;;) {
    // Everything Xlib has already read first: poll would not wake for it.
    while (XPending(w.display) > 0) {
      XEvent event;
      XNextEvent(w.display, &event);
      Judge(event);
    }
    if (w.grabs.Read()) StepAside("another program is taking the keyboard, as a screen locker does");
    int wait = -1;
    if (w.dark.PowerAsked()) {
      const auto now = Clock::now();
      if (now >= nextPowerLook) {
        if (const char* why = w.dark.PowerReason()) StepAside(why);
        nextPowerLook = now + kPowerLook;
      }
      wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(nextPowerLook - now).count());
    }
    pollfd fds[2] = {{ConnectionNumber(w.display), POLLIN, 0}, {w.grabs.Fd(), POLLIN, 0}};
    poll(fds, 2, wait);
  }
}

bool KeyboardHeldByAnother(Display* display) {
  const int result = XGrabKeyboard(display, gWatch.root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  XSync(display, False);
  return result == AlreadyGrabbed || result == GrabFrozen;
}

}  // namespace

void WatchForLockers(unsigned long ownClient) {
  if (!gWatchOpen) return;
  gWatch.covers.SetOwnClient(ownClient);
  std::thread(RunWatch).detach();
}

}  // namespace session::x11

namespace session {

bool ScreenIsFree() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return true;  // GLFW says why it cannot open a window
  x11::Watch& w = x11::gWatch;
  w.display = display;
  w.root = DefaultRootWindow(display);
  // Chosen before anything is looked at, so that nothing that happens after the look is missed.
  // StructureNotify for the root's own size (monitors added or resized), SubstructureNotify
  // for the windows on it.
  XSelectInput(display, w.root, StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
  w.dark.Open(display, w.root);
  w.xscreensaver.Open(display, w.root);
  w.questions = xcb_connect(DisplayString(display), nullptr);
  if (xcb_connection_has_error(w.questions) != 0) {
    xcb_disconnect(w.questions);
    w.questions = nullptr;
  }
  w.covers.Open(display, w.questions);
  x11::gWatchOpen = true;

  // A desktop that locks itself shows its lock inside its compositor: no window or grab of
  // another client's tells it, only its shield.
  DesktopLock& desktop = SaverDesktopLock();
  desktop.Open();
  const char* why = desktop.Active() ? "the desktop has locked the screen" : nullptr;
  if (why == nullptr) why = w.xscreensaver.ReasonAtStart();
  if (why == nullptr) why = w.dark.Reason();
  // A locker holds the keyboard and stands over a monitor with a window of its own, out of
  // the window manager's hands. Either alone is no lock: a menu holds the keyboard for a
  // moment, and window managers keep covering windows of theirs (mutter's guard window at the
  // bottom of the stack, i3's frames).
  if (why == nullptr && w.covers.Learn() && x11::KeyboardHeldByAnother(display)) {
    why = "a screen locker covers the screen";
  }
  if (why == nullptr) {
    w.grabs.Open(display, w.covers);
    return true;
  }
  const std::string line = std::string("lumivane: ") + why + ": the saver does not start\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
  return false;
}

}  // namespace session
