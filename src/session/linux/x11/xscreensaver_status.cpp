#include "session/linux/x11/xscreensaver_status.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <vector>

#include "platform/linux/x11.h"
#include "session/linux/x11/locker_signs.h"

namespace session::x11 {

void XScreensaverStatus::Open(Display* display, Window root) {
  display_ = display;
  root_ = root;
  status_ = XInternAtom(display, "_SCREENSAVER_STATUS", False);
}

const char* XScreensaverStatus::Reason() const {
  if (status_ == None) return nullptr;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, root_, status_, 0, 1, False, XA_INTEGER, &type, &format, &count, &after, &data) !=
      Success) {
    return nullptr;
  }
  std::vector<std::uint64_t> status;
  if (data != nullptr && format == 32 && count >= 1) status.push_back(reinterpret_cast<unsigned long*>(data)[0]);
  if (data != nullptr) XFree(data);
  return XScreensaverHoldsScreen(status) ? "xscreensaver holds the screen" : nullptr;
}

bool XScreensaverStatus::DaemonRuns() const {
  // The daemon's window carries its version.
  const Atom version = XInternAtom(display_, "_SCREENSAVER_VERSION", True);
  if (version == None) return false;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count) == 0) return false;
  bool runs = false;
  platform::x11::TrapErrors(display_, [&] {
    for (unsigned i = 0; i < count && !runs; ++i) runs = platform::x11::HasProperty(display_, children[i], version);
    return true;
  });
  if (children != nullptr) XFree(children);
  return runs;
}

const char* XScreensaverStatus::ReasonAtStart() const {
  const char* why = Reason();
  return why != nullptr && DaemonRuns() ? why : nullptr;
}

const char* XScreensaverStatus::FromEvent(const XEvent& event) const {
  if (event.type != PropertyNotify || event.xproperty.window != root_ || event.xproperty.atom != status_) {
    return nullptr;
  }
  return Reason();
}

}  // namespace session::x11
