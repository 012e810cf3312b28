// The pure parts of the display controls: the scaled drawing size, the readout's text and
// its pixels (orientation included: GL takes the bottom row first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/controls.h"

namespace {

TEST(ScaledSide, RoundsAndKeepsAtLeastOnePixel) {
  struct Case {
    int side;
    float scale;
    int expected;
  };
  const Case cases[] = {{1280, 0.5f, 640}, {720, 0.5f, 360}, {333, 0.5f, 167}, {1280, 1.0f, 1280},
                        {5, 0.1f, 1},      {1, 0.1f, 1},     {0, 0.5f, 0},     {1920, 0.1f, 192}};
  for (const Case& c : cases) EXPECT_EQ(ScaledSide(c.side, c.scale), c.expected) << c.side << " x " << c.scale;
}

TEST(Readout, LinesShowRateAndLoadOnceMeasured) {
  EXPECT_EQ(ReadoutLines(59.94, 37.4, true), (std::vector<std::string>{"FPS: 59.9", "Load: 37%"}));
  EXPECT_EQ(ReadoutLines(0.0, 180.2, true), (std::vector<std::string>{"FPS: 0.0", "Load: 180%"}));
  EXPECT_EQ(ReadoutLines(12.0, 5.0, false), (std::vector<std::string>{"FPS: --", "Load: --"}));
}

// The lit pixels of an image, as (x, y from the top) pairs.
std::vector<std::pair<int, int>> litPixels(const ReadoutImage& image) {
  std::vector<std::pair<int, int>> lit;
  for (int row = 0; row < image.height; ++row) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(row) * image.width + x) * 4];
      EXPECT_EQ(p[3], 255) << "the box is opaque";
      if (p[0] != 0) lit.emplace_back(x, image.height - 1 - row);
    }
  }
  return lit;
}

TEST(Readout, GlyphsStandUprightInsideTheirBox) {
  // "-" is the middle row of a 5 x 7 glyph; "." its two bottom rows, two pixels wide.
  const ReadoutImage dash = RasterizeReadout({"-"}, 1);
  EXPECT_EQ(dash.width, 5 + 4);
  EXPECT_EQ(dash.height, 7 + 4);
  const std::vector<std::pair<int, int>> dashLit = litPixels(dash);
  ASSERT_EQ(dashLit.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dashLit[i], std::make_pair(2 + i, 2 + 3));

  const ReadoutImage dot = RasterizeReadout({".", ""}, 2);
  const std::vector<std::pair<int, int>> dotLit = litPixels(dot);
  ASSERT_EQ(dotLit.size(), 4u * 4u) << "2 x 2 glyph pixels at zoom 2";
  for (const auto& [x, y] : dotLit) {
    EXPECT_TRUE(x >= (2 + 1) * 2 && x < (2 + 3) * 2) << x;
    EXPECT_TRUE(y >= (2 + 5) * 2 && y < (2 + 7) * 2) << y << ": the dot sits at the bottom of the first line";
  }
  // A character without a glyph leaves its cell dark; the box still counts it.
  const ReadoutImage unknown = RasterizeReadout({"?"}, 1);
  EXPECT_EQ(unknown.width, dash.width);
  EXPECT_TRUE(litPixels(unknown).empty());
}

TEST(Readout, EveryCharacterOfTheReadoutHasAGlyph) {
  for (const std::string& line : ReadoutLines(1234567890.0, 99.0, true)) {
    for (char c : line) {
      if (c == ' ') continue;
      EXPECT_FALSE(litPixels(RasterizeReadout({std::string(1, c)}, 1)).empty()) << "'" << c << "'";
    }
  }
  for (char c : std::string("FPS:--Load")) {
    EXPECT_FALSE(litPixels(RasterizeReadout({std::string(1, c)}, 1)).empty()) << "'" << c << "'";
  }
}

}  // namespace
