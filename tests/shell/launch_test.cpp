/*
 * Tests the launch code: ParseCommandLine, which turns command-line text into a LaunchOptions mode
 * and target window, and LumivaneMain, which parses, publishes the result in gLaunchOptions and
 * dispatches through a LaunchHandlers table. The parser cases run on exact-size heap copies, so
 * any read past the text's end is caught. The dispatch cases swap in fakes that log each call to a
 * shared list, which each case clears first; the result must match the expected sequence. Each
 * dispatch case then deletes the gLaunchOptions its call created.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/launch.h"

namespace {

// One parse expectation; target is the expected handle as a signed number, so negative and
// saturated handles can be written directly.
struct ParseCase {
  const char* text;
  LaunchMode mode;
  long long target;
};

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

// The text is copied into a buffer of exactly its size, so AddressSanitizer sees any read
// past the terminating NUL.
LaunchOptions parseExact(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> exact(new char[size]);
  std::memcpy(exact.get(), text, size);
  return ParseCommandLine(exact.get());
}

TEST_P(ParseCommandLineTest, YieldsModeAndHandle) {
  const ParseCase& c = GetParam();
  const LaunchOptions options = parseExact(c.text);
  EXPECT_EQ(options.mode, c.mode) << '"' << c.text << '"';
  // The cast goes through intptr_t, so a negative target such as -5 or INTPTR_MIN is compared as
  // the same bit pattern a pointer-sized handle holds.
  EXPECT_EQ(options.targetWindow, static_cast<NativeWindow>(static_cast<std::intptr_t>(c.target)))
      << '"' << c.text << '"';
  EXPECT_FALSE(options.showAbout);
}

// Switch letters are case-sensitive ("/S" stays Default), a colon or spaces may come before the
// number, and a later number replaces an earlier one, even after an unknown switch ("/p 12 /x 34"
// gives 34).
INSTANTIATE_TEST_SUITE_P(
    DocumentedExamples, ParseCommandLineTest,
    ::testing::Values(ParseCase{"/p 1234", Preview, 1234}, ParseCase{"/c:5678", Configure, 5678},
                      ParseCase{"/c", Configure, 0}, ParseCase{"/s", Screensaver, 0}, ParseCase{"", Default, 0},
                      ParseCase{"/S", Default, 0}, ParseCase{"/p 12 /x 34", Preview, 34},
                      ParseCase{"/x 34 /p 12", Preview, 12}, ParseCase{"/p:+42", Preview, 42}));

// An overflowing number saturates at INTPTR_MAX or INTPTR_MIN, digits stop at the first non-digit
// ("8x" gives 8), and a trailing bare "/" after a number resets the handle to 0.
INSTANTIATE_TEST_SUITE_P(
    MalformedInput, ParseCommandLineTest,
    ::testing::Values(ParseCase{"/", Default, 0}, ParseCase{"////", Default, 0}, ParseCase{"/p", Preview, 0},
                      ParseCase{"/p ", Preview, 0}, ParseCase{"/s/", Screensaver, 0},
                      ParseCase{"/p 77 /", Preview, 0}, ParseCase{"/p -5", Preview, -5},
                      ParseCase{"/p 99999999999999999999999999", Preview, static_cast<long long>(INTPTR_MAX)},
                      ParseCase{"/p -99999999999999999999999999", Preview, static_cast<long long>(INTPTR_MIN)},
                      ParseCase{"/P 5", Default, 0}, ParseCase{"/C", Default, 0}, ParseCase{"/p   \t 8x", Preview, 8},
                      ParseCase{"/pX12", Preview, 12}, ParseCase{"/p 1 /S 2", Preview, 2},
                      ParseCase{"xyz /s", Screensaver, 0}, ParseCase{"/c /s /p 3", Preview, 3}));

TEST(ParseCommandLine, NullTextIsEmpty) {
  const LaunchOptions options = ParseCommandLine(nullptr);
  EXPECT_EQ(options.mode, Default);
  EXPECT_EQ(options.targetWindow, 0u);
}

// A 64-bit build's window handles are 64 bits wide: none of them may be cut to 32.
TEST(ParseCommandLine, HandleKeepsEveryBitOfAPointer) {
  // On a 32-bit build the same text saturates to INTPTR_MAX instead of wrapping.
  const LaunchOptions options = parseExact("/p 81985529216486895");  // 0x0123456789ABCDEF
  if (sizeof(NativeWindow) == 8) {
    EXPECT_EQ(options.targetWindow, static_cast<NativeWindow>(0x0123456789ABCDEFull));
  } else {
    EXPECT_EQ(options.targetWindow, static_cast<NativeWindow>(INTPTR_MAX));
  }
}

// 65536 slashes, then 5000 "/p N" switches ending in a bare "/p": only the last switch counts, so
// the handle is 0.
TEST(ParseCommandLine, HugeTextOfSlashesStaysInBounds) {
  const std::string text(1 << 16, '/');
  EXPECT_EQ(parseExact(text.c_str()).mode, Default);
  const std::string manySwitches = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += "/p " + std::to_string(i) + " ";
    return s + "/p";
  }();
  const LaunchOptions options = parseExact(manySwitches.c_str());
  EXPECT_EQ(options.mode, Preview);
  EXPECT_EQ(options.targetWindow, 0u);
}

// Records what the entry point dispatched to, in order.
std::vector<std::string> calls;
bool guardAnswer = true;
// Comparing addresses proves the guard runs after LumivaneMain has stored its options in
// gLaunchOptions.
bool fakeGuard(const LaunchOptions& options) {
  EXPECT_EQ(&options, gLaunchOptions) << "the guard sees the options the run goes on with";
  calls.push_back("guard");
  return guardAnswer;
}
void fakeAbout(NativeInstance, int show) { calls.push_back("about " + std::to_string(show)); }
void fakeSaver(LaunchOptions* options) {
  calls.push_back("saver " + std::to_string(options->mode) + " " + std::to_string(options->targetWindow));
}

struct DispatchCase {
  const char* text;
  bool guardFree;
  std::vector<std::string> expected;
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

// guardFree is what the fake guard answers; a false answer must stop the run before any saver
// call.
TEST_P(DispatchTest, GuardsAndDispatchesByMode) {
  const DispatchCase& c = GetParam();
  calls.clear();
  guardAnswer = c.guardFree;
  LaunchHandlers handlers;
  handlers.checkSingleInstance = fakeGuard;
  handlers.runAboutWindow = fakeAbout;
  handlers.runSaver = fakeSaver;
  // The show value 5 is what fakeAbout records as "about 5"; the return is 0 even when the guard
  // refuses.
  EXPECT_EQ(LumivaneMain(nullptr, c.text, 5, handlers), 0);
  EXPECT_EQ(calls, c.expected) << '"' << c.text << '"';
  ASSERT_NE(gLaunchOptions, nullptr);
  delete gLaunchOptions;  // the process keeps its one; each test call makes another
  gLaunchOptions = nullptr;
}

// The "/s" and "/c" forms skip the guard, and the others ask it first. The saver's log prints the
// mode as a number: Preview gives 0, Screensaver 1 and Default 3.
INSTANTIATE_TEST_SUITE_P(
    Modes, DispatchTest,
    ::testing::Values(DispatchCase{"/p 42", true, {"guard", "saver 0 42"}},
                      DispatchCase{"/p 42", false, {"guard"}},
                      DispatchCase{"", true, {"guard", "saver 3 0"}},
                      DispatchCase{"/S", false, {"guard"}},
                      DispatchCase{"/s", false, {"saver 1 0"}},
                      DispatchCase{"/c", false, {"about 5"}},
                      DispatchCase{"/c:77", true, {"about 5"}}));

TEST(SingleInstanceGuard, SecondHolderOfTheSameNameIsRefused) {
  // A name of this run alone, so parallel test runs do not meet.
  const std::string name =
      "LUMIVANE_TEST_GUARD_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // Within one process the name is granted once; each later request for it, even from the same
  // holder, is refused.
  EXPECT_TRUE(platform::AcquireInstanceGuard(name.c_str()));
  EXPECT_FALSE(platform::AcquireInstanceGuard(name.c_str()));
  EXPECT_FALSE(platform::AcquireInstanceGuard(name.c_str()));
}

}  // namespace
