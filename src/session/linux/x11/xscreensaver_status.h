// X11: the xscreensaver daemon's status on the root window, which says when the daemon has
// locked or blanked the screen.
#pragma once

#include <X11/Xlib.h>

namespace session::x11 {

class XScreensaverStatus {
 public:
  // ROOT must have PropertyChangeMask selected for FromEvent to hear of changes.
  void Open(Display* display, Window root);
  // At the start: why the daemon holds the screen, or null. A daemon that was killed while it
  // held the screen leaves its status behind, so only a running daemon counts.
  const char* ReasonAtStart() const;
  // Why, when EVENT changed the status to holding the screen; null otherwise.
  const char* FromEvent(const XEvent& event) const;

 private:
  const char* Reason() const;
  bool DaemonRuns() const;
  Display* display_ = nullptr;
  Window root_ = 0;
  Atom status_ = None;
};

}  // namespace session::x11
