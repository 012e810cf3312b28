#include "session/linux/x11/grab_record.h"

#include <X11/Xproto.h>

namespace session::x11 {

void GrabRecord::OnRecorded(XPointer self, XRecordInterceptData* data) {
  auto* record = reinterpret_cast<GrabRecord*>(self);
  if (data->category == XRecordFromClient && data->data != nullptr && record->covers_->GrabIsSign(data->id_base)) {
    record->sign_ = true;
  }
  XRecordFreeData(data);
}

bool GrabRecord::Open(Display* display, CoverWindows& covers) {
  int major = 0, minor = 0;
  if (XRecordQueryVersion(display, &major, &minor) == 0) return false;
  Display* data = XOpenDisplay(DisplayString(display));
  if (data == nullptr) return false;
  XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
  if (ranges[0] == nullptr || ranges[1] == nullptr) {
    if (ranges[0] != nullptr) XFree(ranges[0]);
    if (ranges[1] != nullptr) XFree(ranges[1]);
    XCloseDisplay(data);
    return false;
  }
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
