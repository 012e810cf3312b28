/*
 * Pure judgements over screen geometry and X resource ids, with no connection of their own.
 */
#include "session/linux/x11/locker_signs.h"

#include <algorithm>

namespace session::x11 {

bool CoversMonitor(const platform::ScreenRect& window, const std::vector<platform::ScreenRect>& monitors) {
  for (const platform::ScreenRect& monitor : monitors) {
    // Monitors with no area are skipped, so an empty list or one of empty monitors gives false.
    if (monitor.width <= 0 || monitor.height <= 0) continue;
    const long left = std::max(window.x, monitor.x);
    const long top = std::max(window.y, monitor.y);
    // Sums go through long so that a position plus a size cannot overflow int.
    const long right =
        std::min(static_cast<long>(window.x) + window.width, static_cast<long>(monitor.x) + monitor.width);
    const long bottom =
        std::min(static_cast<long>(window.y) + window.height, static_cast<long>(monitor.y) + monitor.height);
    if (right <= left || bottom <= top) continue;
    const long covered = (right - left) * (bottom - top);
    const long area = static_cast<long>(monitor.width) * monitor.height;
    // At least nine tenths of the monitor: a 1920x1080 monitor has 2073600 pixels, and a window
    // inset one pixel on each side covers 1918x1078 = 2067604, above 1866240.
    if (covered * 10 >= area * 9) return true;
  }
  return false;
}

bool XScreensaverHoldsScreen(const std::vector<std::uint64_t>& status) { return !status.empty() && status[0] != 0; }

bool MadeByDesktop(std::uint64_t id, const DesktopClients& desktop) {
  if (desktop.mask == 0) return false;
  // Client numbers sit in the 29 bits of an id above the mask; the server's own ids may also
  // carry a bit above those 29.
  constexpr std::uint64_t kIdBits = 0x1FFFFFFF;
  if ((id & kIdBits & ~desktop.mask) == 0) return true;
  for (const std::uint64_t made : {desktop.windowManager, desktop.compositor}) {
    if (made != 0 && SameClient(id, made, desktop.mask)) return true;
  }
  return false;
}

}  // namespace session::x11
