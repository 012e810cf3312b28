#include "session/linux/x11/locker_signs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::ScreenRect;
using namespace session::x11;

struct CoverCase {
  const char* what;
  ScreenRect window;
  bool covers;
};

// Two monitors side by side, as the lockers' tests and the desktops' have them.
const std::vector<ScreenRect> kMonitors = {{0, 0, 640, 480}, {640, 0, 480, 270}};

TEST(CoversMonitor, LockersWindowsCoverAndOthersDoNot) {
  const CoverCase cases[] = {
      {"the whole screen (i3lock, slock, xtrlock)", {0, 0, 1120, 480}, true},
      {"a pixel short on every side (xsecurelock's obscurer)", {1, 1, 1118, 478}, true},
      {"just the second monitor", {640, 0, 480, 270}, true},
      {"a dock along the top", {0, 0, 1120, 24}, false},
      {"a menu", {100, 100, 200, 300}, false},
      {"a window manager's 1x1 helper off screen", {-100, -100, 1, 1}, false},
      {"most of one monitor, short of nine tenths", {0, 0, 640, 420}, false},
      {"beyond every monitor", {2000, 2000, 640, 480}, false},
  };
  for (const CoverCase& c : cases) EXPECT_EQ(CoversMonitor(c.window, kMonitors), c.covers) << c.what;
}

TEST(CoversMonitor, MonitorsWithoutSizeAndHugeWindowsAreNoFault) {
  EXPECT_FALSE(CoversMonitor({0, 0, 640, 480}, {{0, 0, 0, 0}}));
  EXPECT_FALSE(CoversMonitor({0, 0, 640, 480}, {}));
  // Sizes near the X protocol's limits must not overflow the area.
  EXPECT_TRUE(CoversMonitor({-32768, -32768, 65535, 65535}, {{0, 0, 32767, 32767}}));
}

TEST(XScreensaverHoldsScreen, OnlyABlankOrLockState) {
  EXPECT_FALSE(XScreensaverHoldsScreen({}));
  EXPECT_FALSE(XScreensaverHoldsScreen({0, 1797164815, 0}));
  EXPECT_TRUE(XScreensaverHoldsScreen({293, 1797165498, 0}));  // the LOCK atom
}

TEST(SameClient, TheBitsAboveTheMask) {
  EXPECT_TRUE(SameClient(0x600007, 0x600000, 0x1FFFFF));
  EXPECT_FALSE(SameClient(0x800009, 0x600000, 0x1FFFFF));
  EXPECT_FALSE(SameClient(0x3F, 0x600000, 0x1FFFFF));  // the server's own (the overlay window)
}

struct MakerCase {
  const char* what;
  std::uint64_t id;
  bool desktop;
};

// Ids as an Xvfb under i3 with picom hands them out: i3's check window 0x200064, picom's
// selection window 0xc00004, a mask of 0x1FFFFF.
TEST(MadeByDesktop, TheWindowManagersTheCompositorsAndTheServersOwn) {
  const DesktopClients desktop{0x1FFFFF, 0x200064, 0xc00004};
  const MakerCase cases[] = {
      {"i3's frame of a tiled window", 0x200081, true},
      {"i3's client base, as RECORD reports a grab of its", 0x200000, true},
      {"picom's window", 0xc00007, true},
      {"the Composite overlay window (the server's)", 0x3f, true},
      {"a server resource with its high bit", 0x4000003f, true},
      {"i3lock's window", 0xe00002, false},
      {"a locker one client number above the window manager", 0x400001, false},
  };
  for (const MakerCase& c : cases) EXPECT_EQ(MadeByDesktop(c.id, desktop), c.desktop) << c.what;
}

TEST(MadeByDesktop, WithoutAWindowManagerOrCompositorOnlyTheServersOwn) {
  const DesktopClients none{0x1FFFFF, 0, 0};
  EXPECT_TRUE(MadeByDesktop(0x3f, none));
  EXPECT_FALSE(MadeByDesktop(0x200081, none));
  // No mask known (no connection to ask): every window counts, as before anything was known.
  EXPECT_FALSE(MadeByDesktop(0x3f, DesktopClients{}));
}

}  // namespace
