#include "session/linux/x11/screen_dark.h"

#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace session::x11 {

void ScreenDark::Open(Display* display, Window root) {
  display_ = display;
  root_ = root;
  int event = 0, error = 0;
  if (XScreenSaverQueryExtension(display, &event, &error)) {
    blankingEvent_ = event + ScreenSaverNotify;
    XScreenSaverSelectInput(display, root, ScreenSaverNotifyMask);
  }
  dpms_ = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
}

const char* ScreenDark::BlankingReason() const {
  if (blankingEvent_ < 0) return nullptr;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr) return nullptr;
  const bool on = XScreenSaverQueryInfo(display_, root_, info) != 0 && info->state == ScreenSaverOn;
  XFree(info);
  return on ? "the X server blanked the screen" : nullptr;
}

const char* ScreenDark::PowerReason() const {
  if (!dpms_) return nullptr;
  CARD16 level = 0;
  BOOL enabled = False;
  if (!DPMSInfo(display_, &level, &enabled) || !enabled) return nullptr;
  return level != DPMSModeOn ? "the monitors are powered down" : nullptr;
}

const char* ScreenDark::Reason() const {
  const char* why = BlankingReason();
  return why != nullptr ? why : PowerReason();
}

const char* ScreenDark::FromEvent(const XEvent& event) const {
  if (blankingEvent_ < 0 || event.type != blankingEvent_) return nullptr;
  const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
  return notify.state == ScreenSaverOn ? "the X server blanked the screen" : nullptr;
}

}  // namespace session::x11
