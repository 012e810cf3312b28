#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/monitors.h"

namespace {

using platform::ScreenRect;

std::string Describe(const std::vector<ScreenRect>& rects) {
  std::string text;
  for (const ScreenRect& r : rects) {
    text += std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
            std::to_string(r.y) + " ";
  }
  return text;
}

struct Case {
  const char* what;
  std::vector<ScreenRect> system;
  std::vector<ScreenRect> glfw;  // monitors with a usable mode, at their positions
  std::vector<ScreenRect> uncovered;
};

TEST(UncoveredMonitorRects, CoversWhatGlfwCannotPlace) {
  const ScreenRect left{0, 0, 640, 480};
  const ScreenRect right{640, 0, 640, 480};
  const std::vector<Case> cases = {
      // Wine on Xinerama heads: the second head has a 0x0 mode in GLFW's list.
      {"second head unknown to GLFW", {left, right}, {left}, {right}},
      {"GLFW places every monitor", {left, right}, {left, right}, {}},
      // GLFW's X11 code without RandR: one monitor that spans both heads.
      {"one GLFW monitor spans both heads", {left, right}, {{0, 0, 1280, 480}}, {}},
      {"the system lists nothing (Linux)", {}, {left}, {}},
      {"mirrored monitors are one place", {left, right, right}, {left}, {right}},
      {"a head only partly inside a GLFW monitor", {left, {600, 0, 640, 480}}, {left}, {{600, 0, 640, 480}}},
      {"monitors left of and above the primary", {{-800, 0, 800, 600}, left, {0, -480, 640, 480}}, {left},
       {{-800, 0, 800, 600}, {0, -480, 640, 480}}},
      {"a rectangle of no size is no monitor", {left, {640, 0, 0, 480}}, {left}, {}},
      {"GLFW knows no monitor at all", {left, right}, {}, {left, right}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(UncoveredMonitorRects(c.system, c.glfw)), Describe(c.uncovered)) << c.what;
  }
}

}  // namespace
