// X11: the top-level windows that may be a screen locker's cover, as the events on the root
// tell them, and who made each. A locker shows an override-redirect window over a monitor;
// so do the desktop's own clients (i3's frames, a compositor's overlay), which never lock.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "session/linux/x11/locker_signs.h"

namespace session::x11 {

class CoverWindows {
 public:
  // display: the watch's connection, its root selected for StructureNotify and
  // SubstructureNotify. questions: a connection of the watch's own whose errors come back as
  // values (a window may be gone by the time a question arrives), or null.
  void Open(Display* display, xcb_connection_t* questions);
  // The client of our own windows, whose windows and grabs are never a sign.
  void SetOwnClient(unsigned long base) { ownBase_ = base, ownKnown_ = true; }

  // Learns the top-level windows there are; true when a locker's cover stands among them.
  // Asks about single windows over the Xlib connection: only before the watch's thread
  // runs, under one error trap.
  bool Learn();
  // An event on the root: true when it shows a locker's cover.
  bool CoverShown(const XEvent& event);
  // Whether another client's asking for an active grab is a locker's sign: not ours, not
  // another copy of this saver, not the desktop's.
  bool GrabIsSign(unsigned long clientBase);

 private:
  struct Known {
    platform::ScreenRect place;
    bool overrideRedirect;
    bool mapped;
  };
  bool Ours(unsigned long id) const;
  bool MarkedAsSaver(Window window);
  DesktopClients AskDesktop();
  bool LockerWindow(Window window, const Known& known);
  void ReadMonitors();

  Display* display_ = nullptr;
  Window root_ = 0;
  xcb_connection_t* questions_ = nullptr;
  unsigned long mask_ = 0;
  unsigned long ownBase_ = 0;
  bool ownKnown_ = false;
  Atom saverMark_ = None;
  Atom wmCheck_ = None;
  Atom compositorSelection_ = None;
  std::vector<platform::ScreenRect> monitors_;
  // Told by the events alone: the watch's thread asks Xlib nothing about a single window,
  // since an X error on that connection would go to a process-wide handler that the GLFW
  // thread may have swapped.
  std::unordered_map<Window, Known> windows_;
};

}  // namespace session::x11
