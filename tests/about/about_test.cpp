// Platform-free pieces of the About window: placement, the link, the notice's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/about.h"
#include "about/text_layout.h"

namespace {

// Expected top-left corner of the About window for one screen size. The cases fit an outer window
// of 400 x 300: 1920 x 1080 gives (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390.
struct OriginCase {
  int screenWidth, screenHeight;
  int x, y;
};

class CenteredOriginTest : public ::testing::TestWithParam<OriginCase> {};

// Odd leftovers are truncated toward zero, as integer division does: 1025 wide gives 625 / 2 =
// 312.5, so 312, and 301 wide gives -99 / 2 = -49.5, so -49 rather than -50.
TEST_P(CenteredOriginTest, CentresTheOuterWindowDroppingTheHalfPixelTowardZero) {
  const OriginCase& c = GetParam();
  const about::Point origin = about::CenteredOrigin(c.screenWidth, c.screenHeight);
  EXPECT_EQ(origin.x, c.x);
  EXPECT_EQ(origin.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(Screens, CenteredOriginTest,
                         ::testing::Values(OriginCase{1920, 1080, 760, 390}, OriginCase{1025, 769, 312, 234},
                                           OriginCase{1280, 1024, 440, 362}, OriginCase{400, 300, 0, 0},
                                           // Smaller than the window: -0.5 becomes 0, -49.5 becomes -49.
                                           OriginCase{399, 299, 0, 0}, OriginCase{301, 201, -49, -49},
                                           OriginCase{300, 200, -50, -50}));

// A length given at 96 DPI, the DPI to scale it to, and the length expected.
struct DpiCase {
  int length, dpi, scaled;
};

class ScaleToDpiTest : public ::testing::TestWithParam<DpiCase> {};

// The expected values are length * dpi / 96 rounded to the nearest pixel: 110 at 120 DPI is 137.5,
// giving 138, and -3 at 120 DPI is -3.75, giving -4. The largest case, 2^20 at 960 DPI, needs a
// product of 1006632960, which still fits in a 32-bit int.
TEST_P(ScaleToDpiTest, ScalesFrom96DpiToTheNearestPixel) {
  const DpiCase& c = GetParam();
  EXPECT_EQ(about::ScaleToDpi(c.length, c.dpi), c.scaled) << c.length << " at " << c.dpi << " DPI";
}

INSTANTIATE_TEST_SUITE_P(Lengths, ScaleToDpiTest,
                         ::testing::Values(DpiCase{400, 96, 400}, DpiCase{400, 144, 600}, DpiCase{300, 192, 600},
                                           // 125 %: 137.5 and 20.625 round to the nearest pixel.
                                           DpiCase{110, 120, 138}, DpiCase{33, 60, 21}, DpiCase{-50, 144, -75},
                                           DpiCase{-3, 120, -4},
                                           // A system that reports no DPI is taken as 100 %.
                                           DpiCase{400, 0, 400}, DpiCase{400, -96, 400},
                                           // No overflow at the largest lengths and DPIs.
                                           DpiCase{1 << 20, 960, 10 << 20}));

TEST(ScaleToDpi, ControlsAndFontsKeepTheirIdsAndWeights) {
  const about::ControlLayout button = about::ScaleToDpi(about::kWebsiteButton, 192);
  EXPECT_EQ(button.x, 2 * about::kWebsiteButton.x);
  EXPECT_EQ(button.height, 2 * about::kWebsiteButton.height);
  EXPECT_EQ(button.id, about::kWebsiteButton.id);
  const about::FontLayout title = about::ScaleToDpi(about::kTitleFont, 144);
  EXPECT_EQ(title.height, 27);
  EXPECT_EQ(title.width, 12);
  EXPECT_EQ(title.weight, about::kTitleFont.weight);
  EXPECT_EQ(title.underline, about::kTitleFont.underline);
}

struct OpenedLink {
  NativeWindow owner = 0;
  std::string link;
  int calls = 0;
};
// A global because the opener is a plain function pointer with no context argument; each test
// resets it first.
OpenedLink opened;
void recordLink(NativeWindow owner, const char* link) {
  opened.owner = owner;
  opened.link = link;
  ++opened.calls;
}

// SetLinkOpener returns the opener it replaces, which is put back before the checks, so an ASSERT
// that aborts the test cannot leave the recorder installed.
TEST(WebsiteLink, ButtonOpensTheSiteRootWithTheAboutQueryForItsOwner) {
  opened = OpenedLink{};
  const about::LinkOpener previous = about::SetLinkOpener(recordLink);
  about::OpenWebsite(static_cast<NativeWindow>(0x1234));
  about::SetLinkOpener(previous);
  EXPECT_EQ(opened.calls, 1);
  EXPECT_EQ(opened.owner, static_cast<NativeWindow>(0x1234));
  EXPECT_EQ(opened.link, about::kWebsiteLink);
  // The root page over https, with nothing after the query.
  const std::string link = about::kWebsiteLink;
  const std::string query = "/?utm_source=About";
  ASSERT_GT(link.size(), query.size());
  EXPECT_EQ(link.rfind("https://", 0), 0u);
  // Searching from index 8 skips the eight characters of the scheme, so the first slash after the
  // host must be the one that starts the query: the link has no path of its own.
  EXPECT_EQ(link.find('/', 8), link.size() - query.size());
  EXPECT_EQ(link.substr(link.size() - query.size()), query);
}

// Measures text at one pixel per character, so each wrap case's width is a count of characters.
int onePixelPerCharacter(const std::string& text) { return static_cast<int>(text.size()); }

// name becomes the generated test's suffix; lines is the exact list WrapText must return.
struct WrapCase {
  const char* name;
  std::string text;
  int width;
  std::vector<std::string> lines;
};

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

// WrapText gets the text, the width available and a measuring function, and returns the lines in
// order.
TEST_P(WrapTextTest, BreaksAtLineEndsAndBetweenWords) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(about::WrapText(c.text, c.width, onePixelPerCharacter), c.lines);
}

// A word wider than the width is not split but takes a line of its own. CR LF counts as a single
// break, a lone LF or CR each breaks too, and empty input gives one empty line, not an empty list.
INSTANTIATE_TEST_SUITE_P(
    Texts, WrapTextTest,
    ::testing::Values(WrapCase{"FitsExactly", "abc def", 7, {"abc def"}},
                      WrapCase{"OnePixelTooNarrow", "abc def", 6, {"abc", "def"}},
                      WrapCase{"SeveralWordsPerLine", "a b c d e", 3, {"a b", "c d", "e"}},
                      WrapCase{"CrLf", "one\r\ntwo", 100, {"one", "two"}},
                      WrapCase{"LoneLfAndCr", "a\nb\rc", 100, {"a", "b", "c"}},
                      WrapCase{"EmptyLineKept", "a\r\n\r\nb", 100, {"a", "", "b"}},
                      WrapCase{"WordWiderThanControlStaysWhole", "abcdefgh ij", 3, {"abcdefgh", "ij"}},
                      WrapCase{"Empty", "", 10, {""}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// Measures the real notice at the normal font's average character width. It must wrap into exactly
// three lines within the notice control, with the site on the second line and the contact address
// on the third.
TEST(NoticeText, ThreeLinesThatFitTheNoticeControlAtTheNormalFontsAverageWidth) {
  // Default-constructed only for its infoText; Create is never called, so no window exists here.
  const AboutWindow texts;
  const auto atAverageWidth = [](const std::string& text) {
    return static_cast<int>(text.size()) * about::kNormalFont.width;
  };
  const auto lines = about::WrapText(texts.infoText, about::kNoticeControl.width, atAverageWidth);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("https://www.lumivane.net/"), std::string::npos);
  EXPECT_NE(lines[2].find("@lumivane.net"), std::string::npos);
  // The button covers the notice control from its top edge down; the three lines end above it.
  EXPECT_LE(about::kNoticeControl.y + 3 * about::kNormalFont.height, about::kWebsiteButton.y);
}

}  // namespace
