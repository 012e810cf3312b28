// What tells the full-screen saver that the session's screen locker (or the X server's own
// blanking) has the screen: pure judgements over what the X server reports, kept apart from
// the connection so that they can be checked on their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace session::x11 {

// True when the window hides most of some monitor. Lockers cover the whole screen, some of them
// a pixel short of it (xsecurelock insets its window so that compositors do not treat it as
// a full-screen window).
bool CoversMonitor(const platform::ScreenRect& window, const std::vector<platform::ScreenRect>& monitors);

// The xscreensaver daemon's status property on the root window: its first value is the
// atom LOCK or BLANK while the daemon holds the screen, 0 otherwise.
bool XScreensaverHoldsScreen(const std::vector<std::uint64_t>& status);

// Whether a window belongs to the client whose resources have this base: X resource ids
// carry their client's base in the bits above the mask.
constexpr bool SameClient(std::uint64_t window, std::uint64_t base, std::uint64_t mask) {
  return (window & ~mask) == (base & ~mask);
}

// The clients that make the desktop itself, each known by one resource of theirs (0: none).
// The window manager and the compositor make full-screen override-redirect windows of their
// own (i3's frames, a compositor's overlay); a locker is always a client of its own.
struct DesktopClients {
  std::uint64_t mask = 0;           // the server's resource mask, the same for every client
  std::uint64_t windowManager = 0;  // the window that _NET_SUPPORTING_WM_CHECK names
  std::uint64_t compositor = 0;     // the owner of the _NET_WM_CM_Sn selection
};

// Whether the desktop made this resource (a window, or a client's resource base): the window
// manager's client, the compositor's, or the X server itself, whose ids carry client number 0
// (the Composite overlay window, which a compositor maps before it owns its selection). With
// no mask known, nothing is the desktop's.
bool MadeByDesktop(std::uint64_t id, const DesktopClients& desktop);

}  // namespace session::x11
