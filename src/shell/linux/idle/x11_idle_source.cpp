// The X server's own idle time: the XSync IDLETIME system counter, with one alarm that waits
// for the idle time to reach the limit, then for it to fall back (any input resets it, and
// so do "xset s reset" and "xdg-screensaver reset").
#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <cstring>

#include "shell/linux/idle/idle_source.h"

namespace {

class X11IdleSource : public IdleSource {
 public:
  X11IdleSource(Display* display, XSyncCounter counter, int eventBase, unsigned seconds)
      : display_(display), counter_(counter), eventBase_(eventBase), limitMs_(seconds * 1000LL) {}
  ~X11IdleSource() override {
    if (alarm_ != None) XSyncDestroyAlarm(display_, alarm_);
    XCloseDisplay(display_);
  }

  std::string name() const override { return "X11 (XSync IDLETIME)"; }
  int fd() const override { return ConnectionNumber(display_); }
  bool flush() override {
    XFlush(display_);
    return true;
  }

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

  bool dispatch() override {
    // A lost connection ends the process through the I/O error handler (with code 0).
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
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
  XSyncAlarm alarm_ = None;
  bool waitingForInput_ = false;
};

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
  auto source = std::make_unique<X11IdleSource>(display, idleTime, eventBase, seconds);
  if (!source->start()) {
    *why = "the X server refused an idle alarm";
    return nullptr;
  }
  return source;
}
