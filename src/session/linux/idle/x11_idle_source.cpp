// The X server's own idle time: the XSync IDLETIME system counter, with one alarm that waits
// for the idle time to reach the limit, then for it to fall back (any input resets it, and
// so do "xset s reset" and "xdg-screensaver reset"). Input one by one comes from XInput 2's
// raw events, which reach the root window whoever holds a grab.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/Xatom.h>
#include <X11/extensions/sync.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/linux/x11.h"
#include "session/linux/idle/idle_source.h"

namespace {

class X11IdleSource : public IdleSource {
 public:
  X11IdleSource(Display* display, XSyncCounter counter, int eventBase, unsigned seconds, int inputOpcode)
      : display_(display),
        counter_(counter),
        eventBase_(eventBase),
        limitMs_(seconds * 1000LL),
        inputOpcode_(inputOpcode) {
    session = platform::x11::ServerToken(display);
  }
  ~X11IdleSource() override {
    if (alarm_ != None) XSyncDestroyAlarm(display_, alarm_);
    XCloseDisplay(display_);
  }

  std::string name() const override { return "X11 (XSync IDLETIME)"; }
  int fd() const override { return ConnectionNumber(display_); }
  // Any flush may read events into Xlib's queue (the alarm's, right after it is made), and a
  // queued event never makes the descriptor readable: they are handled here, before the wait.
  bool flush() override { return dispatch(); }
  bool busy() const override { return busy_; }

  bool start() {
    XSyncAlarmAttributes attributes{};
    setTrigger(&attributes, false);
    attributes.delta = value(0);
    attributes.events = True;
    alarm_ = XSyncCreateAlarm(
        display_, XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents,
        &attributes);
    return alarm_ != None;
  }

  // (Moves come by the hundred a second: asked for only until the first one.)
  void attend(bool presses, bool moves) override {
    if (inputOpcode_ < 0 || (presses == presses_ && moves == moves_)) return;
    presses_ = presses;
    moves_ = moves;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (presses) {
      XISetMask(bits, XI_RawKeyPress);
      XISetMask(bits, XI_RawButtonPress);
    }
    if (moves) XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  }

  bool dispatch() override {
    // A lost connection ends the process through the I/O error handler (with code 0). A
    // bounded share per turn, as for the bus: raw moves come by the hundred a second.
    busy_ = false;
    for (int handled = 0; XPending(display_) > 0; ++handled) {
      if (handled == kEventsPerTurn) {
        busy_ = true;
        break;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == GenericEvent && event.xcookie.extension == inputOpcode_) {
        rawInput(&event.xcookie);
        continue;
      }
      if (event.type != eventBase_ + XSyncAlarmNotify) continue;
      const auto* notify = reinterpret_cast<XSyncAlarmNotifyEvent*>(&event);
      if (notify->alarm != alarm_ || notify->state == XSyncAlarmDestroyed) continue;
      // Which way it fired is this alarm's own test: the next one waits for the other way.
      const bool idle = !waitingForInput_;
      waitingForInput_ = idle;
      XSyncAlarmAttributes attributes{};
      setTrigger(&attributes, waitingForInput_);
      XSyncChangeAlarm(display_, alarm_, XSyncCAValue | XSyncCATestType, &attributes);
      if (changed) changed(idle);
    }
    return true;
  }

 private:
  void rawInput(XGenericEventCookie* cookie) {
    if (!input) return;
    bool press = cookie->evtype == XI_RawKeyPress;
    if (cookie->evtype == XI_RawButtonPress && XGetEventData(display_, cookie)) {
      // Buttons 4 to 7 are the wheel's steps, which end no saver.
      const int button = static_cast<const XIRawEvent*>(cookie->data)->detail;
      press = button < 4 || button > 7;
      XFreeEventData(display_, cookie);
    }
    input(press);
  }

  static XSyncValue value(long long number) {
    XSyncValue v;
    XSyncIntsToValue(&v, static_cast<unsigned>(number & 0xffffffffLL), static_cast<int>(number >> 32));
    return v;
  }
  // Idle: the counter at or above the limit. Input: the counter below the value it passed.
  // Comparisons (not transitions) fire at once when already true when armed.
  void setTrigger(XSyncAlarmAttributes* attributes, bool input) {
    attributes->trigger.counter = counter_;
    attributes->trigger.value_type = XSyncAbsolute;
    attributes->trigger.wait_value = value(input ? limitMs_ - 1 : limitMs_);
    attributes->trigger.test_type = input ? XSyncNegativeComparison : XSyncPositiveComparison;
  }

  Display* display_;
  XSyncCounter counter_;
  int eventBase_;
  long long limitMs_;
  int inputOpcode_;  // XInput 2's major opcode; -1 without it
  XSyncAlarm alarm_ = None;
  bool waitingForInput_ = false;
  bool presses_ = false;  // the raw events asked for
  bool moves_ = false;
  bool busy_ = false;  // events left for the next turn
  static constexpr int kEventsPerTurn = 64;
};

// XInput 2.1 or later, which sends raw events whatever grabs there are: its opcode, or -1.
int rawInputOpcode(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return -1;
  int major = 2, minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) return -1;
  return opcode;
}

}  // namespace

std::unique_ptr<IdleSource> OpenX11IdleSource(unsigned seconds, std::string* why) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    *why = "no X display";
    return nullptr;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XSyncQueryExtension(display, &eventBase, &errorBase) || !XSyncInitialize(display, &major, &minor)) {
    XCloseDisplay(display);
    *why = "the X server has no SYNC extension";
    return nullptr;
  }
  int count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
  XSyncCounter idleTime = None;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(counters[i].name, "IDLETIME") == 0) idleTime = counters[i].counter;
  }
  if (counters != nullptr) XSyncFreeSystemCounterList(counters);
  if (idleTime == None) {
    XCloseDisplay(display);
    *why = "the X server has no IDLETIME counter";
    return nullptr;
  }
  const int inputOpcode = rawInputOpcode(display);
  auto source = std::make_unique<X11IdleSource>(display, idleTime, eventBase, seconds, inputOpcode);
  if (!source->start()) {
    *why = "the X server refused an idle alarm";
    return nullptr;
  }
  if (inputOpcode < 0) *why = "the X server has no XInput 2.1: input under the saver goes unseen";
  return source;
}
