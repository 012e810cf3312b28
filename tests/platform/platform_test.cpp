/*
 * Checks the platform layer's portable seams: embedded resources looked up by numeric id and type
 * name, message boxes routed to a capturing sink, process ends turned into catchable ProcessEnded
 * exceptions, the start-up-failure path with its optional wait and release callbacks, and the
 * zero-handle and OS-version queries. The message-box and process-end tests depend on the
 * MessageBoxCapture or ProcessEndCatcher object living for the whole test. The wait and release
 * callbacks are process-wide settings, so each test that sets them puts nullptr back before it
 * returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Turns a failed lookup into the sentinel "<missing>", so a resource that is absent differs from
// one that is present but empty (id 901 gives ""); the bytes are copied with the exact reported
// size, so no terminating zero is assumed.
std::string resourceText(int id) {
  platform::ResourceData data;
  if (!platform::FindResourceData(id, "TEXTFILE", &data)) return "<missing>";
  return std::string(reinterpret_cast<const char*>(data.bytes), data.size);
}

TEST(Resources, ShipsShaderTextsWithOneEndMarker) {
  for (int id : {136, 137}) {
    const std::string text = resourceText(id);
    ASSERT_NE(text, "<missing>") << id;
    EXPECT_EQ(text.rfind("#version 110\r\n", 0), 0u) << id;
    // find gives the first '~' and the next line pins the ending to "//~\r\n"; for a text of size
    // n the tilde then sits at n-3, so the two checks together allow exactly one marker.
    EXPECT_EQ(text.find('~'), text.size() - 3) << id;
    EXPECT_EQ(text.substr(text.size() - 5), "//~\r\n") << id;
  }
}

TEST(Resources, ShipsModelTextsWithCrLfLines) {
  for (int id : {140, 141}) {
    const std::string text = resourceText(id);
    ASSERT_NE(text, "<missing>") << id;
    // Visits every LF; a LF at index 0 has no byte before it and fails the ASSERT before text[i -
    // 1] is read.
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(text[i - 1], '\r') << "line end at " << i << " of " << id;
    }
  }
  // A material named in one model text must be defined in the other, both on CRLF lines.
  EXPECT_NE(resourceText(141).find("usemtl wire_198225087\r\n"), std::string::npos);
  EXPECT_NE(resourceText(140).find("newmtl wire_198225087\r\n"), std::string::npos);
}

TEST(Resources, LookupIsByIdAndTypeWithExactSize) {
  EXPECT_EQ(resourceText(900), "abc~def");
  EXPECT_EQ(resourceText(901), "");
  EXPECT_EQ(resourceText(4242), "<missing>");
  platform::ResourceData data;
  // Type names match without regard to case; the refusals below also show that a failed lookup
  // resets the output to null and zero even after this success filled it.
  EXPECT_TRUE(platform::FindResourceData(900, "textfile", &data)) << "type names ignore case";
  EXPECT_FALSE(platform::FindResourceData(900, "WAVE", &data));
  EXPECT_EQ(data.bytes, nullptr);
  EXPECT_EQ(data.size, 0u);
  EXPECT_FALSE(platform::FindResourceData(900, nullptr, &data));
}

TEST(MessageBoxes, SinkReceivesTextTitleAndStyle) {
  MessageBoxCapture capture;
  platform::ShowMessageBox("Failed to open window", "Debug", platform::kIconInformation);
  ASSERT_EQ(capture.boxes.size(), 1u);
  EXPECT_EQ(capture.boxes[0].text, "Failed to open window");
  EXPECT_EQ(capture.boxes[0].title, "Debug");
  // The style arrives as a raw number, 0x40, not as the platform enum.
  EXPECT_EQ(capture.boxes[0].style, 0x40u);
}

TEST(EndProcess, HookSeesTheCode) {
  ProcessEndCatcher catcher;
  try {
    // Under the catcher, EndProcess throws ProcessEnded with its code, so control reaching FAIL
    // means the end hook was bypassed.
    platform::EndProcess(0);
    FAIL() << "EndProcess returned";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.code, 0);
  }
}

TEST(EndProcess, StartupFailureWaitsAsAskedThenEndsWithZero) {
  ProcessEndCatcher catcher;
  std::vector<std::string> order;
  // The callback captures order by reference, so it is cleared at the end of the test before order
  // goes out of scope and a later start-up failure could call it.
  platform::SetStartupFailureWait([&order] { order.push_back("wait"); });
  try {
    platform::EndAfterStartupFailure();
    ADD_FAILURE() << "EndAfterStartupFailure returned";
  } catch (const ProcessEnded& ended) {
    order.push_back("end " + std::to_string(ended.code));
  }
  platform::SetStartupFailureWait(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"wait", "end 0"}));
  // Without a wait, the end comes at once.
  try {
    platform::EndAfterStartupFailure();
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.code, 0);
  }
}

TEST(EndProcess, StartupFailureReleasesOnlyWhenAskedAndBeforeItsWait) {
  ProcessEndCatcher catcher;
  std::vector<std::string> order;
  platform::SetStartupFailureWait([&order] { order.push_back("wait"); });
  platform::SetStartupFailureRelease([&order] { order.push_back("release"); });
  struct Case {
    const char* name;
    void (*end)();
    std::vector<std::string> expected;
  };
  // The release callback is registered for both rows, but only the release variant calls it, and
  // it runs before the wait.
  for (const Case& c : {Case{"plain end", platform::EndAfterStartupFailure, {"wait", "end 0"}},
                        Case{"end with release", platform::ReleaseAndEndAfterStartupFailure,
                             {"release", "wait", "end 0"}}}) {
    order.clear();
    try {
      c.end();
      ADD_FAILURE() << c.name << " returned";
    } catch (const ProcessEnded& ended) {
      order.push_back("end " + std::to_string(ended.code));
    }
    EXPECT_EQ(order, c.expected) << c.name;
  }
  platform::SetStartupFailureRelease(nullptr);
  platform::SetStartupFailureWait(nullptr);
}

TEST(Windows, ZeroHandleNamesNoWindow) {
  int width = -1, height = -1;
  // A zero handle fails and still writes 0 to both outputs, overwriting the -1 seeds.
  EXPECT_FALSE(platform::GetWindowClientSize(0, &width, &height));
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(platform::IsWindowEnabled(0));
}

// Only a lower bound is checked, so any later system passes.
TEST(OsVersion, IsAtLeastVistaOnSupportedSystems) { EXPECT_GE(platform::OsVersionNumber(), 60); }

}  // namespace
