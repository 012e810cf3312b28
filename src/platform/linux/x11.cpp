/*
 * Implements the X11 helpers: an error trap, property and grab wrappers, Xwayland detection, a
 * helper window that draws keyboard focus, the client's resource-id range and a token that names
 * the server. TrapErrors is the shared mechanism: SetOverrideRedirect and MakeFocusWindow run
 * their requests inside it, so an X error becomes a false result instead of reaching the handler
 * installed before. The trap keeps its state in one file-wide flag, so a trap opened inside
 * another resets the outer one's record. ServerToken holds a server grab from the read of the root
 * property to its write.
 */
#include "platform/linux/x11.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

// Last: it defines min and max as macros. The resource id fields have no accessor.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace platform::x11 {

namespace {
// Set by noteError and cleared by TrapErrors; a single flag for the whole process, not one per
// display.
bool errorSeen = false;
int noteError(Display*, XErrorEvent*) {
  errorSeen = true;
  return 0;
}
}  // namespace

// The first XSync lets errors of earlier requests arrive under the previous handler, so they are
// not counted against these requests.
bool TrapErrors(Display* display, const std::function<bool()>& requests) {
  XSync(display, False);
  errorSeen = false;
  auto previous = XSetErrorHandler(noteError);
  const bool result = requests();
  // Waits for the server to process the requests, so that any error they raise has reached
  // noteError before the previous handler is put back.
  XSync(display, False);
  XSetErrorHandler(previous);
  return result && !errorSeen;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool HasProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for zero data: the reply still carries the property's type, and a type of None means the
  // window has no such property.
  const bool read = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                       &after, &data) == Success;
  // Xlib can hand back a buffer even for a zero-length read, so it is freed whenever it is set.
  if (data != nullptr) XFree(data);
  return read && type != None;
}

bool SetOverrideRedirect(Display* display, Window window) {
  return TrapErrors(display, [&] {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    // A long, not a 32-bit integer: on the client side Xlib takes format-32 property data as an
    // array of long.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, kSaverMark, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    return true;
  });
}

bool GrabKeyboard(Display* display, Window window) {
  return XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

bool GrabPointer(Display* display, Window window) {
  // owner_events: a click on another window of ours reaches that window, as without a grab.
  const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  return XGrabPointer(display, window, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
         GrabSuccess;
}

bool IsXwayland(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) == True) return true;
  // Servers before 23.1 have no such extension, but name their outputs XWAYLAND0, 1...
  if (XQueryExtension(display, "RANDR", &opcode, &event, &error) != True) return false;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) return false;
  bool xwayland = false;
  // Stops at the first match; comparing only the first 8 characters lets XWAYLAND0, XWAYLAND1 and
  // so on all match.
  for (int i = 0; i < resources->noutput && !xwayland; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (output == nullptr) continue;
    xwayland = std::strncmp(output->name, "XWAYLAND", 8) == 0;
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return xwayland;
}

Window MakeFocusWindow(Display* display, int x, int y) {
  const Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  // StructureNotifyMask makes the server report the MapNotify that the wait loop below looks for.
  attributes.event_mask = StructureNotifyMask;
  const Window window = XCreateWindow(display, root, x, y, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWEventMask, &attributes);
  if (window == 0) return 0;
  XStoreName(display, window, "Lumivane 3D Screensaver");
  // Kept out of task bars and pagers: it exists only while the saver covers everything.
  Atom skip[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                  XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(skip), 2);
  XMapWindow(display, window);
  // Asked for once the manager has taken it on; the map comes back through the manager.
  XEvent event;
  // Waits at most 100 rounds of 10 ms, about one second, for the map; each XSync flushes requests
  // and reads in events. Without a MapNotify the activation request is still sent.
  for (int waited = 0; waited < 100; ++waited) {
    if (XCheckTypedWindowEvent(display, window, MapNotify, &event)) break;
    XSync(display, False);
    SleepMilliseconds(10);
  }
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = 2;  // from a pager
  request.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
  // XSetInputFocus raises an error when the window is not viewable yet; the trap swallows it and
  // its result is dropped, since the activation request already went out.
  TrapErrors(display, [&] {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    return true;
  });
  return window;
}

// Copies the connection's fields directly, from the structure that Xlibint.h exposes.
void ClientIds(Display* display, unsigned long* base, unsigned long* mask) {
  *base = display->resource_base;
  *mask = display->resource_mask;
}

std::string ServerToken(Display* display) {
  const Atom atom = XInternAtom(display, "_LUMIVANE_SERVER_TOKEN", False);
  const Window root = DefaultRootWindow(display);
  // Read and written as one step, so that two watchers starting together agree.
  XGrabServer(display);
  std::string token;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units: 16 units are 64 bytes, room for the 32 hex digits that a made
  // token has.
  if (XGetWindowProperty(display, root, atom, 0, 16, False, XA_STRING, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_STRING && format == 8 && data != nullptr) {
    token.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  // Empty covers every miss: no property, a property of another type or format, or one of zero
  // length.
  if (token.empty()) {
    unsigned char bytes[16] = {};
    // A short read counts as failure, which leaves the token empty and the property unwritten.
    if (getrandom(bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes)) {
      char hex[2 * sizeof bytes + 1];
      // Two hex digits per byte plus the terminator: 16 bytes give 32 digits, with the last NUL at
      // index 32 of the 33-byte buffer.
      for (std::size_t i = 0; i < sizeof bytes; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
      token = hex;
      XChangeProperty(display, root, atom, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size()));
    }
  }
  // The XSync after the ungrab makes the server release its grab before this returns, instead of
  // when the next request is flushed.
  XUngrabServer(display);
  XSync(display, False);
  // Without a token (no randomness to make one): this process alone.
  return token.empty() ? "x11 unknown, process " + std::to_string(getpid()) : "x11 server " + token;
}

}  // namespace platform::x11
