// X11: another client's request for an active grab of the keyboard or the pointer, core or
// through the input extension, seen through the RECORD extension. xscreensaver's lock makes no
// window and sets no property until its grab has succeeded, GTK 3 lockers grab before they map
// anything, and every locker grabs.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include "session/linux/x11/cover_windows.h"

namespace session::x11 {

// The input extension's minor opcodes of its active grabs of one device.
constexpr unsigned short kXInput1GrabDevice = 13;  // X_GrabDevice
constexpr unsigned short kXInput2GrabDevice = 51;  // X_XIGrabDevice

class GrabRecord {
 public:
  // Records every client's active grabs on a data connection of its own;
  // false where the server has no RECORD. COVERS tells whose grabs are signs.
  bool Open(Display* display, CoverWindows& covers);
  // The data connection (-1 when not open).
  int Fd() const { return data_ != nullptr ? ConnectionNumber(data_) : -1; }
  // Handles what was recorded since: true when a grab was a locker's sign.
  bool Read();

 private:
  static void OnRecorded(XPointer self, XRecordInterceptData* data);
  Display* data_ = nullptr;
  CoverWindows* covers_ = nullptr;
  bool sign_ = false;
};

}  // namespace session::x11
