// What tells the full-screen saver that the session's screen locker (or the X server's own
// blanking) has the screen: pure judgements over what the X server reports, kept apart from
// the connection so that they can be checked on their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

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
