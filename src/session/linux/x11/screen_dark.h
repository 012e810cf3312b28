// X11: a screen that nobody sees needs no saver: the X server's own blanking (which sends an
// event) and monitors powered down by DPMS (which sends none, and is asked).
#pragma once

#include <X11/Xlib.h>

namespace session::x11 {

class ScreenDark {
 public:
  // Asks for the blanking's events on ROOT; learns whether the server has DPMS.
  void Open(Display* display, Window root);
  // Why the screen is dark now, or null.
  const char* Reason() const;
  // Why, when EVENT says the server blanked the screen; null for any other event.
  const char* FromEvent(const XEvent& event) const;
  // Whether the monitors' power must be asked now and then (it sends no event).
  bool PowerAsked() const { return dpms_; }
  const char* PowerReason() const;

 private:
  const char* BlankingReason() const;
  Display* display_ = nullptr;
  Window root_ = 0;
  int blankingEvent_ = -1;
  bool dpms_ = false;
};

}  // namespace session::x11
