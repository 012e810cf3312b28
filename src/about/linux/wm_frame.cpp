/*
 * Asks an EWMH window manager, before the About window is mapped, how thick a frame it will draw,
 * so the window can shrink to keep its outer size. windowManagerTellsFrames first confirms that a
 * live manager supports the request. AskFrameExtents then sends the request to the root window and
 * waits up to 250 ms for a PropertyNotify on _NET_FRAME_EXTENTS. It reads the values through
 * readLongs and accepts only plausible ones. The window's event mask is widened just for the wait
 * and restored afterwards.
 */
#include "about/linux/wm_frame.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <chrono>
#include <vector>

#include "about/about.h"

namespace about {
namespace {

// Reads a 32-bit property into values; false when it is missing, short or of another type.
bool readLongs(Display* d, Window window, const char* name, Atom type, std::vector<long>* values,
               unsigned long minimum) {
  Atom actualType;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(d, name, False);
  // Reads up to 1024 longs and leaves the property in place.
  if (XGetWindowProperty(d, window, property, 0, 1024, False, type, &actualType, &format, &count,
                         &remaining, &data) != Success) {
    return false;
  }
  // With format 32, Xlib hands back the values as C longs, which is why data is read as long.
  const bool ok = data != nullptr && actualType == type && format == 32 && count >= minimum;
  // The values are copied before XFree releases Xlib's buffer.
  if (ok) values->assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data != nullptr) XFree(data);
  return ok;
}

// A running window manager that answers _NET_REQUEST_FRAME_EXTENTS. Its check window must be
// alive: the root's properties outlive a window manager that has gone.
bool windowManagerTellsFrames(Display* d, int screen) {
  const Window root = RootWindow(d, screen);
  std::vector<long> check, checkOfCheck, supported;
  if (!readLongs(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check, 1)) return false;
  // A live manager's check window names itself in the same property. A stale root property fails
  // this test.
  if (!readLongs(d, static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &checkOfCheck, 1) ||
      checkOfCheck[0] != check[0]) {
    return false;
  }
  if (!readLongs(d, root, "_NET_SUPPORTED", XA_ATOM, &supported, 1)) return false;
  const long request = static_cast<long>(XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False));
  for (long atom : supported) {
    if (atom == request) return true;
  }
  return false;
}

}  // namespace

FrameExtents AskFrameExtents(Display* d, int screen, Window window, long eventMask) {
  FrameExtents frame;
  // Without a suitable manager, the frame is all zeros and the window keeps 400 × 300.
  if (!windowManagerTellsFrames(d, screen)) return frame;
  const Window root = RootWindow(d, screen);
  const Atom extentsAtom = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  // PropertyChangeMask is added so that the manager setting _NET_FRAME_EXTENTS is reported.
  XSelectInput(d, window, eventMask | PropertyChangeMask);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  // EWMH requests go to the root window with these substructure masks.
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(d);
  std::vector<long> extents;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  while (true) {
    XEvent event;
    // PropertyNotify events for other properties are consumed and skipped.
    if (XCheckTypedWindowEvent(d, window, PropertyNotify, &event)) {
      if (event.xproperty.atom == extentsAtom) break;
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    // Sleeps until the server sends something or the time left runs out, then checks the queue
    // again.
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  XSelectInput(d, window, eventMask);
  // This read also runs after a timeout, in case the property was set without an event being seen.
  if (readLongs(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, &extents, 4)) {
    const FrameExtents told{extents[0], extents[1], extents[2], extents[3]};
    // For example, a frame of 1, 1, 30 and 1 passes, since 2 < 200 and 31 < 150.
    const bool fits = told.left >= 0 && told.right >= 0 && told.top >= 0 && told.bottom >= 0 &&
                      told.left + told.right < about::kWindowWidth / 2 &&
                      told.top + told.bottom < about::kWindowHeight / 2;
    if (fits) frame = told;
  }
  return frame;
}

}  // namespace about
