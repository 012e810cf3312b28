// X11: the saver is a picture, never a guard. The session's screen locker always wins: the
// saver does not start over a locked or blanked screen, and once it runs it ends, letting go
// of its grabs, at the first sign that a locker is taking the screen, that the screen went
// dark, or that the session is about to lock or sleep. Lockers give up when they cannot grab
// the keyboard within a second or less (slock after 0.6 s), so the signs are watched on a
// connection and a thread of their own, not between frames. The same thread ends a saver
// whose frames have stalled, so that a stuck saver never keeps the keyboard.
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/record.h>
#include <X11/extensions/scrnsaver.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/process_linux.h"
#include "platform/linux/watcher_beat.h"
#include "platform/linux/x11.h"
#include "shell/full_screen.h"
#include "shell/linux/cover_windows_x11.h"
#include "shell/linux/locker_signs.h"

extern "C" Display* glfwGetX11Display(void);

namespace {

using Clock = std::chrono::steady_clock;

// A frame path stuck this long (in the GL driver, say) no longer draws a picture, and only
// holds the keyboard. The first frame also waits for the scene's set-up.
constexpr auto kFrameStall = std::chrono::seconds(5);
constexpr auto kFirstFrameStall = std::chrono::seconds(20);
// DPMS sends no event when the monitors power down: it is asked this often.
constexpr auto kPowerLook = std::chrono::seconds(1);

struct Watch {
  Display* display = nullptr;  // the watch's own connection, used by the watch's thread alone
  Window root = 0;
  int screenSaverEvent = -1;
  bool dpms = false;
  Atom xscreensaverStatus = None;
  CoverWindows covers;
  // Another client's attempt at an active grab of the keyboard or the pointer, through the
  // RECORD extension: xscreensaver's lock makes no window and sets no property until its grab
  // has succeeded, and every locker grabs.
  Display* recordData = nullptr;
  // The watch's questions about single windows, over XCB, whose errors come back as values.
  xcb_connection_t* questions = nullptr;
  sd_bus* systemBus = nullptr;
};

Watch gWatch;
bool gWatchOpen = false;
std::atomic<Clock::rep> gFrameDeadline{0};

[[noreturn]] void StepAside(const char* why) {
  platform::EndNowWithLine((std::string("lumivane: ") + why + ": the saver steps aside\n").c_str());
}

const char* XScreensaverReason(Display* display) {
  if (gWatch.xscreensaverStatus == None) return nullptr;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, gWatch.root, gWatch.xscreensaverStatus, 0, 1, False, XA_INTEGER, &type, &format,
                         &count, &after, &data) != Success) {
    return nullptr;
  }
  std::vector<std::uint64_t> status;
  if (data != nullptr && format == 32 && count >= 1) status.push_back(reinterpret_cast<unsigned long*>(data)[0]);
  if (data != nullptr) XFree(data);
  return XScreensaverHoldsScreen(status) ? "xscreensaver holds the screen" : nullptr;
}

const char* PowerReason(Display* display) {
  if (!gWatch.dpms) return nullptr;
  CARD16 level = 0;
  BOOL enabled = False;
  if (!DPMSInfo(display, &level, &enabled) || !enabled) return nullptr;
  return level != DPMSModeOn ? "the monitors are powered down" : nullptr;
}

const char* BlankingReason(Display* display) {
  if (gWatch.screenSaverEvent < 0) return nullptr;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr) return nullptr;
  const bool on = XScreenSaverQueryInfo(display, gWatch.root, info) != 0 && info->state == ScreenSaverOn;
  XFree(info);
  return on ? "the X server blanked the screen" : nullptr;
}

// ---- logind: the session's Lock and the system's sleep -------------------------------------

int OnLogindSignal(sd_bus_message* message, void*, sd_bus_error*) {
  if (sd_bus_message_is_signal(message, "org.freedesktop.login1.Session", "Lock") > 0) {
    StepAside("the session is locking");
  }
  int sleeping = 0;
  if (sd_bus_message_is_signal(message, "org.freedesktop.login1.Manager", "PrepareForSleep") > 0 &&
      sd_bus_message_read(message, "b", &sleeping) >= 0 && sleeping != 0) {
    StepAside("the system is going to sleep");
  }
  return 0;
}

// Where the system bus has logind, its signals for this session; nothing where it has not.
void WatchLogind() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return;
  sd_bus_set_method_call_timeout(bus, 500000);  // a hung bus must not hold up the X watch
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* path = nullptr;
  std::string session;
  if (sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                         "GetSessionByPID", &error, &reply, "u", static_cast<std::uint32_t>(getpid())) >= 0 &&
      sd_bus_message_read(reply, "o", &path) >= 0) {
    session = path;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  const char* id = std::getenv("XDG_SESSION_ID");
  if (session.empty() && id != nullptr && *id != '\0') {
    reply = nullptr;
    if (sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "GetSession", &error, &reply, "s", id) >= 0 &&
        sd_bus_message_read(reply, "o", &path) >= 0) {
      session = path;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
  }
  if (!session.empty()) {
    sd_bus_match_signal(bus, nullptr, "org.freedesktop.login1", session.c_str(), "org.freedesktop.login1.Session",
                        "Lock", OnLogindSignal, nullptr);
  }
  sd_bus_match_signal(bus, nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                      "org.freedesktop.login1.Manager", "PrepareForSleep", OnLogindSignal, nullptr);
  gWatch.systemBus = bus;
}

// ---- RECORD: grabs asked for by others -------------------------------------------------------

void OnRecorded(XPointer, XRecordInterceptData* data) {
  const bool othersGrab =
      data->category == XRecordFromClient && data->data != nullptr && gWatch.covers.GrabIsSign(data->id_base);
  XRecordFreeData(data);
  if (othersGrab) StepAside("another program is taking the keyboard, as a screen locker does");
}

void WatchGrabs(Display* display) {
  int major = 0, minor = 0;
  if (XRecordQueryVersion(display, &major, &minor) == 0) return;
  Display* data = XOpenDisplay(DisplayString(display));
  if (data == nullptr) return;
  XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
  if (ranges[0] == nullptr || ranges[1] == nullptr) return;
  for (int i = 0; i < 2; ++i) {
    const unsigned char request = i == 0 ? X_GrabPointer : X_GrabKeyboard;
    ranges[i]->core_requests.first = request;
    ranges[i]->core_requests.last = request;
  }
  XRecordClientSpec clients = XRecordAllClients;
  const XRecordContext context = XRecordCreateContext(display, 0, &clients, 1, ranges, 2);
  XFree(ranges[0]);
  XFree(ranges[1]);
  XSync(display, False);
  if (context == 0 || XRecordEnableContextAsync(data, context, OnRecorded, nullptr) == 0) {
    XCloseDisplay(data);
    return;
  }
  gWatch.recordData = data;
}

// ---- the thread ----------------------------------------------------------------------------

void Judge(const XEvent& event) {
  Watch& w = gWatch;
  if (w.covers.CoverShown(event)) StepAside("a screen locker covers the screen");
  if (event.type == PropertyNotify) {
    if (event.xproperty.window == w.root && event.xproperty.atom == w.xscreensaverStatus) {
      if (const char* why = XScreensaverReason(w.display)) StepAside(why);
    }
  } else if (w.screenSaverEvent >= 0 && event.type == w.screenSaverEvent) {
    const auto& e = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    if (e.state == ScreenSaverOn) StepAside("the X server blanked the screen");
  }
}

void RunWatch() {
  platform::KeepStopSignalsOffThisThread();
  WatchLogind();
  Watch& w = gWatch;
  auto nextPowerLook = Clock::now();
  for (;;) {
    // Everything Xlib has already read first: poll would not wake for it.
    while (XPending(w.display) > 0) {
      XEvent event;
      XNextEvent(w.display, &event);
      Judge(event);
    }
    if (w.recordData != nullptr) XRecordProcessReplies(w.recordData);
    if (w.systemBus != nullptr) {
      int processed = 0;
      while ((processed = sd_bus_process(w.systemBus, nullptr)) > 0) {
      }
      if (processed < 0) {  // the system bus went away: the X signs still hold
        w.systemBus = sd_bus_flush_close_unref(w.systemBus);
      }
    }
    const auto now = Clock::now();
    if (now.time_since_epoch().count() >= gFrameDeadline.load()) {
      StepAside("the saver has drawn no frame for 5 s");
    }
    if (w.dpms && now >= nextPowerLook) {
      if (const char* why = PowerReason(w.display)) StepAside(why);
      nextPowerLook = now + kPowerLook;
    }
    const auto frameDeadline = Clock::time_point(Clock::duration(gFrameDeadline.load()));
    // At least once a second: frames push the deadline on without waking this thread, so the
    // deadline it saw may have moved.
    const auto wake = std::min(now + kPowerLook, frameDeadline);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count() + 1;
    pollfd fds[3] = {{ConnectionNumber(w.display), POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
    if (w.systemBus != nullptr) {
      fds[1].fd = sd_bus_get_fd(w.systemBus);
      fds[1].events = static_cast<short>(sd_bus_get_events(w.systemBus));
    }
    if (w.recordData != nullptr) fds[2] = {ConnectionNumber(w.recordData), POLLIN, 0};
    poll(fds, 3, static_cast<int>(std::max<long long>(0, wait)));
  }
}

void SetFrameDeadline(Clock::duration fromNow) {
  gFrameDeadline.store((Clock::now() + fromNow).time_since_epoch().count());
}

// A daemon that was killed while it held the screen leaves its status behind: only a running
// daemon, whose window carries its version, counts.
bool XScreensaverDaemonRuns(Display* display) {
  const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
  if (version == None) return false;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, gWatch.root, &rootReturn, &parent, &children, &count) == 0) return false;
  bool runs = false;
  platform::x11::TrapErrors(display, [&] {
    for (unsigned i = 0; i < count && !runs; ++i) runs = platform::x11::HasProperty(display, children[i], version);
    return true;
  });
  if (children != nullptr) XFree(children);
  return runs;
}

bool KeyboardHeldByAnother(Display* display) {
  const int result = XGrabKeyboard(display, gWatch.root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  XSync(display, False);
  return result == AlreadyGrabbed || result == GrabFrozen;
}

}  // namespace

bool ScreenIsFree() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return true;  // GLFW says why it cannot open a window
  Watch& w = gWatch;
  w.display = display;
  w.root = DefaultRootWindow(display);
  // Chosen before anything is looked at, so that nothing that happens after the look is missed.
  // StructureNotify for the root's own size (monitors added or resized), SubstructureNotify
  // for the windows on it.
  XSelectInput(display, w.root, StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
  int event = 0, error = 0;
  if (XScreenSaverQueryExtension(display, &event, &error)) {
    w.screenSaverEvent = event + ScreenSaverNotify;
    XScreenSaverSelectInput(display, w.root, ScreenSaverNotifyMask);
  }
  w.dpms = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
  w.xscreensaverStatus = XInternAtom(display, "_SCREENSAVER_STATUS", False);
  w.questions = xcb_connect(DisplayString(display), nullptr);
  if (xcb_connection_has_error(w.questions) != 0) {
    xcb_disconnect(w.questions);
    w.questions = nullptr;
  }
  w.covers.Open(display, w.questions);
  gWatchOpen = true;

  const char* why = XScreensaverReason(display);
  if (why != nullptr && !XScreensaverDaemonRuns(display)) why = nullptr;
  if (why == nullptr) why = BlankingReason(display);
  if (why == nullptr) why = PowerReason(display);
  // A locker holds the keyboard and stands over a monitor with a window of its own, out of
  // the window manager's hands. Either alone is no lock: a menu holds the keyboard for a
  // moment, and window managers keep covering windows of theirs (mutter's guard window at the
  // bottom of the stack, i3's frames).
  if (why == nullptr && w.covers.Learn() && KeyboardHeldByAnother(display)) {
    why = "a screen locker covers the screen";
  }
  if (why == nullptr) {
    WatchGrabs(display);
    return true;
  }
  const std::string line = std::string("lumivane: ") + why + ": the saver does not start\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
  return false;
}

void WatchForLockers() {
  if (!gWatchOpen) return;
  // Our own windows are the GLFW connection's: their ids carry its client's base.
  unsigned long base = 0, mask = 0;
  platform::x11::ClientIds(glfwGetX11Display(), &base, &mask);
  gWatch.covers.SetOwnClient(base);
  SetFrameDeadline(kFirstFrameStall);
  std::thread(RunWatch).detach();
}

void NoteFramePresented() {
  platform::BeatToWatcher();
  if (gWatchOpen) SetFrameDeadline(kFrameStall);
}
