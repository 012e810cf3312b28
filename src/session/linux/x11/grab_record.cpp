/*
 * Spots other clients' grab requests through RECORD, on a second connection to the same display.
 * Open builds ranges for the core pointer and keyboard grabs and, with the input extension, its
 * two device grabs, creates an all-clients context on the main connection and enables it on the
 * second; Read drains that connection, where OnRecorded sets sign_, which then stays true, for
 * each grab CoverWindows judges a sign.
 */
#include "session/linux/x11/grab_record.h"

#include <X11/Xproto.h>

namespace session::x11 {

void GrabRecord::OnRecorded(XPointer self, XRecordInterceptData* data) {
  auto* record = reinterpret_cast<GrabRecord*>(self);
  // id_base is the requesting client's resource base; only client-sent requests with data are
  // judged.
  if (data->category == XRecordFromClient && data->data != nullptr && record->covers_->GrabIsSign(data->id_base)) {
    record->sign_ = true;
  }
  // Freed for every record, judged or not.
  XRecordFreeData(data);
}

bool GrabRecord::Open(Display* display, CoverWindows& covers) {
  int major = 0, minor = 0;
  if (XRecordQueryVersion(display, &major, &minor) == 0) return false;
  Display* data = XOpenDisplay(DisplayString(display));
  if (data == nullptr) return false;
  // Core grabs of the pointer and the keyboard, and the input extension's grabs of a single
  // device: XInput 1's GrabDevice and XInput 2's XIGrabDevice, which GTK 3 lockers and GNOME
  // Shell use.
  int input = 0, event = 0, error = 0;
  const bool hasInput = XQueryExtension(display, "XInputExtension", &input, &event, &error) == True;
  constexpr unsigned char kCore[] = {X_GrabPointer, X_GrabKeyboard};
  constexpr unsigned short kInputGrabs[] = {kXInput1GrabDevice, kXInput2GrabDevice};
  XRecordRange* ranges[4] = {};
  int count = 0;
  bool allocated = true;
  for (unsigned char request : kCore) {
    if ((ranges[count] = XRecordAllocRange()) == nullptr) {
      allocated = false;
      break;
    }
    ranges[count]->core_requests = {request, request};
    ++count;
  }
  for (unsigned short request : kInputGrabs) {
    // Without the input extension only the two core ranges are recorded.
    if (!allocated || !hasInput) break;
    if ((ranges[count] = XRecordAllocRange()) == nullptr) {
      allocated = false;
      break;
    }
    ranges[count]->ext_requests.ext_major = {static_cast<unsigned char>(input), static_cast<unsigned char>(input)};
    ranges[count]->ext_requests.ext_minor = {request, request};
    ++count;
  }
  XRecordContext context = 0;
  XRecordClientSpec clients = XRecordAllClients;
  if (allocated) context = XRecordCreateContext(display, 0, &clients, 1, ranges, count);
  for (int i = 0; i < count; ++i) XFree(ranges[i]);
  // Flushes the context's creation before the second connection enables it.
  XSync(display, False);
  covers_ = &covers;
  if (context == 0 || XRecordEnableContextAsync(data, context, OnRecorded, reinterpret_cast<XPointer>(this)) == 0) {
    XCloseDisplay(data);
    return false;
  }
  data_ = data;
  return true;
}

bool GrabRecord::Read() {
  if (data_ != nullptr) XRecordProcessReplies(data_);
  return sign_;
}

}  // namespace session::x11
