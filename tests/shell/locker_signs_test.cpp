#include "shell/linux/locker_signs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ScreenRect;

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

}  // namespace
