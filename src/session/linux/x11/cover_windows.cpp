#include "session/linux/x11/cover_windows.h"

#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <string>

#include "platform/linux/x11.h"

namespace session::x11 {

namespace {

std::vector<platform::ScreenRect> MonitorsOf(Display* display, Window root) {
  std::vector<platform::ScreenRect> monitors;
  XWindowAttributes rootAttributes{};
  if (XGetWindowAttributes(display, root, &rootAttributes) != 0) {
    monitors.push_back({0, 0, rootAttributes.width, rootAttributes.height});  // the whole screen
  }
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display, "RANDR", &opcode, &event, &error) != True) return monitors;
  int major = 0, minor = 0;
  if (XRRQueryVersion(display, &major, &minor) == 0 || (major == 1 && minor < 5)) return monitors;
  int count = 0;
  XRRMonitorInfo* list = XRRGetMonitors(display, root, True, &count);
  for (int i = 0; i < count; ++i) monitors.push_back({list[i].x, list[i].y, list[i].width, list[i].height});
  if (list != nullptr) XRRFreeMonitors(list);
  return monitors;
}

// The window a WINDOW property names, or 0; the window may be gone.
xcb_window_t WindowOf(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
  xcb_window_t window = 0;
  if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
      xcb_get_property_value_length(reply) >= 4) {
    window = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
  }
  std::free(reply);
  std::free(error);
  return window;
}

}  // namespace

void CoverWindows::Open(Display* display, xcb_connection_t* questions) {
  display_ = display;
  root_ = DefaultRootWindow(display);
  questions_ = questions;
  unsigned long base = 0;
  platform::x11::ClientIds(display, &base, &mask_);
  saverMark_ = XInternAtom(display, platform::x11::kSaverMark, False);
  wmCheck_ = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  compositorSelection_ = XInternAtom(display, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(display))).c_str(), False);
  ReadMonitors();
}

void CoverWindows::ReadMonitors() { monitors_ = MonitorsOf(display_, root_); }

bool CoverWindows::Ours(unsigned long id) const { return ownKnown_ && SameClient(id, ownBase_, mask_); }

// Another full-screen copy of this saver (started beside it by hand, or by two idle starters)
// is no locker: its windows carry kSaverMark.
bool CoverWindows::MarkedAsSaver(Window window) {
  if (questions_ == nullptr || saverMark_ == None) return false;
  const xcb_get_property_cookie_t cookie = xcb_get_property(questions_, 0, static_cast<xcb_window_t>(window),
                                                            static_cast<xcb_atom_t>(saverMark_), XCB_ATOM_ANY, 0, 0);
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(questions_, cookie, &error);
  const bool marked = reply != nullptr && reply->type != XCB_NONE;
  std::free(reply);
  std::free(error);
  return marked;
}

// Asked afresh at each judgement, which is rare (a covering window of another client's): a
// window manager or compositor replaced meanwhile is then known by its new client. The window
// manager counts only while its check window names itself too, as EWMH has it: a property
// left behind by a manager that died may name a window that a new client's id now reuses.
DesktopClients CoverWindows::AskDesktop() {
  DesktopClients desktop{mask_, 0, 0};
  if (questions_ == nullptr) return desktop;
  const auto rootCheck = xcb_get_property(questions_, 0, static_cast<xcb_window_t>(root_),
                                          static_cast<xcb_atom_t>(wmCheck_), XCB_ATOM_WINDOW, 0, 1);
  const auto owner = xcb_get_selection_owner(questions_, static_cast<xcb_atom_t>(compositorSelection_));
  const xcb_window_t named = WindowOf(questions_, rootCheck);
  xcb_generic_error_t* error = nullptr;
  if (xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(questions_, owner, &error)) {
    desktop.compositor = reply->owner;
    std::free(reply);
  }
  std::free(error);
  if (named != 0) {
    const auto ownCheck =
        xcb_get_property(questions_, 0, named, static_cast<xcb_atom_t>(wmCheck_), XCB_ATOM_WINDOW, 0, 1);
    if (WindowOf(questions_, ownCheck) == named) desktop.windowManager = named;
  }
  return desktop;
}

// A locker's window: another client's, out of the window manager's hands, over a monitor,
// neither the desktop's own nor another copy of this saver.
bool CoverWindows::LockerWindow(Window window, const Known& known) {
  return known.overrideRedirect && !Ours(window) && CoversMonitor(known.place, monitors_) &&
         !MadeByDesktop(window, AskDesktop()) && !MarkedAsSaver(window);
}

bool CoverWindows::GrabIsSign(unsigned long clientBase) {
  if (Ours(clientBase) || MadeByDesktop(clientBase, AskDesktop())) return false;
  for (const auto& [window, known] : windows_) {
    if (known.mapped && SameClient(window, clientBase, mask_) && MarkedAsSaver(window)) return false;
  }
  return true;
}

bool CoverWindows::Learn() {
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count) == 0) return false;
  const DesktopClients desktop = AskDesktop();
  bool cover = false;
  // One trap for the whole look: a window gone meanwhile fails its own requests, and only them.
  platform::x11::TrapErrors(display_, [&] {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display_, children[i], &attributes) == 0) continue;
      const Known window{{attributes.x, attributes.y, attributes.width, attributes.height},
                         attributes.override_redirect == True,
                         attributes.map_state != IsUnmapped};
      windows_[children[i]] = window;
      if (attributes.map_state == IsViewable && window.overrideRedirect && CoversMonitor(window.place, monitors_) &&
          !MadeByDesktop(children[i], desktop) && !platform::x11::HasProperty(display_, children[i], saverMark_)) {
        cover = true;
      }
    }
    return true;
  });
  if (children != nullptr) XFree(children);
  return cover;
}

bool CoverWindows::CoverShown(const XEvent& event) {
  switch (event.type) {
    case CreateNotify: {
      const XCreateWindowEvent& e = event.xcreatewindow;
      if (e.parent != root_) return false;
      // Not yet a sign: a window is marked only after it is made. slock, which makes its
      // window before it grabs, shows itself by its grab.
      windows_[e.window] = Known{{e.x, e.y, e.width, e.height}, e.override_redirect == True, false};
      return false;
    }
    case ConfigureNotify: {
      const XConfigureEvent& e = event.xconfigure;
      if (e.event != root_) return false;
      if (e.window == root_) {
        ReadMonitors();
        return false;
      }
      Known& known = windows_[e.window];
      known.place = {e.x, e.y, e.width, e.height};
      known.overrideRedirect = e.override_redirect == True;
      return known.mapped && LockerWindow(e.window, known);
    }
    case MapNotify: {
      const XMapEvent& e = event.xmap;
      if (e.event != root_) return false;
      auto found = windows_.find(e.window);
      if (found == windows_.end()) return false;
      found->second.mapped = true;
      found->second.overrideRedirect = e.override_redirect == True;
      return LockerWindow(e.window, found->second);
    }
    case UnmapNotify:
      if (event.xunmap.event == root_) {
        auto found = windows_.find(event.xunmap.window);
        if (found != windows_.end()) found->second.mapped = false;
      }
      return false;
    case DestroyNotify:
      if (event.xdestroywindow.event == root_) windows_.erase(event.xdestroywindow.window);
      return false;
    default: return false;
  }
}

}  // namespace session::x11
