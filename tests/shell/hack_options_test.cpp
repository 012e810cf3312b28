// The Linux command line: xscreensaver's options beside the Windows switches, window ids as
// X writes them, and the single-instance guard per host window.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/launch.h"
#include "shell/linux/hack_options.h"

namespace {

// One row of the window-id table: the text for ParseXWindowId, whether it must be accepted, and
// the id expected afterwards. Every refused row expects 0, so a refusal must also clear the
// output.
struct IdCase {
  const char* text;
  bool ok;
  // NativeWindow holds at least 32 bits, since 0xFFFFFFFF must come back whole.
  NativeWindow id;
};

class XWindowIdTest : public ::testing::TestWithParam<IdCase> {};

// The output starts at 12345, a value no row expects, so each row shows the parser writing its
// result, or 0 on refusal, instead of leaving the old value in place.
TEST_P(XWindowIdTest, Parses) {
  const IdCase c = GetParam();
  NativeWindow id = 12345;
  // The message prints "(null)" for the null row instead of streaming a null char pointer.
  EXPECT_EQ(ParseXWindowId(c.text, &id), c.ok) << (c.text ? c.text : "(null)");
  EXPECT_EQ(id, c.id) << (c.text ? c.text : "(null)");
}

// Accepted are decimal, hex after "0x" or "0X" with digits in either case, surrounding whitespace
// as in " 42\n", and the top 32-bit value. Refused are null, empty, a bare "0x", zero, a sign,
// trailing letters and an inner blank. Anything past 32 bits is also refused, in hex (0x100000000)
// or in decimal (4294967338, which is 0x10000002a).
INSTANTIATE_TEST_SUITE_P(Texts, XWindowIdTest,
                         ::testing::Values(IdCase{"4194311", true, 4194311}, IdCase{"0x400007", true, 0x400007},
                                           IdCase{"0X1aF", true, 0x1af}, IdCase{" 42\n", true, 42},
                                           IdCase{"0xFFFFFFFF", true, 0xFFFFFFFFu}, IdCase{nullptr, false, 0},
                                           IdCase{"", false, 0}, IdCase{"0x", false, 0}, IdCase{"0", false, 0},
                                           IdCase{"-5", false, 0}, IdCase{"12abc", false, 0},
                                           IdCase{"0x100000000", false, 0}, IdCase{"4294967338", false, 0},
                                           IdCase{"99999999999999999999999", false, 0}, IdCase{"4 2", false, 0}));

// One command-line row: the arguments after the program name, the XSCREENSAVER_WINDOW value, the
// expected action, and, for Run, the Windows-style line it turns into and whether the run draws
// into a host window.
struct CommandCase {
  std::vector<std::string> arguments;
  const char* environment;  // XSCREENSAVER_WINDOW, null when unset
  HackCommand::Action action;
  // Null only for ShowHelp and ShowVersion rows, where neither check below reads it.
  const char* commandLine;  // for Run; for Refuse, the text that the one line must name
  bool hosted;
};

// Puts each argument in brackets so empty or blank arguments stay visible in a failure message.
std::string describe(const CommandCase& c) {
  std::string text = "args:";
  for (const std::string& a : c.arguments) text += " [" + a + "]";
  return text + " XSCREENSAVER_WINDOW=" + (c.environment ? c.environment : "(unset)");
}

class HackCommandTest : public ::testing::TestWithParam<CommandCase> {};

// The ASSERT on the action ends the row early, because the remaining fields mean something only
// for the expected action.
TEST_P(HackCommandTest, Reads) {
  const CommandCase& c = GetParam();
  const HackCommand command = ParseHackCommand(c.arguments, c.environment);
  ASSERT_EQ(command.action, c.action) << describe(c);
  if (c.action == HackCommand::Run) {
    EXPECT_EQ(command.commandLine, c.commandLine) << describe(c);
    EXPECT_EQ(command.hosted, c.hosted) << describe(c);
    // For hosted runs the translated line is parsed again by ParseCommandLine and must target the
    // same window the command reports as host. This keeps the Linux parser and the shared parser
    // agreeing on the id.
    if (c.hosted) {
      EXPECT_EQ(ParseCommandLine(command.commandLine.c_str()).targetWindow, command.host) << describe(c);
    }
  }
  // A refusal is checked only by containment: the problem must name the offending argument or
  // variable, not match a fixed sentence.
  if (c.action == HackCommand::Refuse) {
    EXPECT_NE(command.problem.find(c.commandLine), std::string::npos) << describe(c) << ": " << command.problem;
  }
}

// Short aliases for the tables below; DisplayChoiceTest at the end of the file uses them as well.
constexpr auto Run = HackCommand::Run;
constexpr auto Refuse = HackCommand::Refuse;

// A Windows switch comes out normalised, so "/p:0X2A" and "/p 0x2a" both give "/p 42". A /p number
// is written in decimal even past 32 bits, and 0xffffffffffffffffff shows as 18446744073709551615,
// the 64-bit maximum. The variable fills in only a bare "/p", and only if it parses: "junk" leaves
// "/p" alone, while "/p 0", "/p 7" and "/p 77 /" keep what was written. None of these rows is
// hosted.
INSTANTIATE_TEST_SUITE_P(
    WindowsSwitches, HackCommandTest,
    ::testing::Values(CommandCase{{}, nullptr, Run, "", false}, CommandCase{{"/s"}, nullptr, Run, "/s", false},
                      CommandCase{{"/c"}, "0x2a", Run, "/c", false},
                      CommandCase{{"/p", "1234"}, nullptr, Run, "/p 1234", false},
                      // X writes window ids in hex
                      CommandCase{{"/p", "0x2a"}, nullptr, Run, "/p 42", false},
                      CommandCase{{"/p:0X2A"}, nullptr, Run, "/p 42", false},
                      // beyond 32 bits stays beyond: the X layer refuses it, nothing wraps
                      CommandCase{{"/p", "0x10000002a"}, nullptr, Run, "/p 4294967338", false},
                      CommandCase{{"/p", "0xffffffffffffffffff"}, nullptr, Run, "/p 18446744073709551615", false},
                      // a negative handle is a number, not an option
                      CommandCase{{"/p", "-5"}, nullptr, Run, "/p -5", false},
                      // the variable fills in only a preview switch with no number at all
                      CommandCase{{"/p"}, "0x2a", Run, "/p 42", false},
                      CommandCase{{"/p"}, "junk", Run, "/p", false},
                      CommandCase{{"/p", "7"}, "0x2a", Run, "/p 7", false},
                      CommandCase{{"/p", "0"}, "0x2a", Run, "/p 0", false},
                      CommandCase{{"/p", "77", "/"}, "0x2a", Run, "/p 77 /", false}));

// --root takes its window from XSCREENSAVER_WINDOW, in decimal or hex. With the variable unset or
// empty it falls back to an unhosted "/s"; set but not a 32-bit id, it is refused. --window-id
// takes a separate or "="-joined value and beats the variable, so 0x10 gives "/p 16". A value on a
// flag (--root=1, --help=1) is refused as written. --help anywhere beats every other outcome,
// --version included.
INSTANTIATE_TEST_SUITE_P(
    DaemonOptions, HackCommandTest,
    ::testing::Values(CommandCase{{"--root"}, "0x2a", Run, "/p 42", true},
                      CommandCase{{"-root"}, "42", Run, "/p 42", true},
                      CommandCase{{"--root"}, nullptr, Run, "/s", false},
                      CommandCase{{"--root"}, "", Run, "/s", false},
                      CommandCase{{"--root"}, "junk", Refuse, "junk", false},
                      CommandCase{{"--root"}, "0x100000000", Refuse, "XSCREENSAVER_WINDOW", false},
                      CommandCase{{"--window-id", "0x2a"}, nullptr, Run, "/p 42", true},
                      CommandCase{{"-window-id", "42"}, "0x10", Run, "/p 42", true},
                      CommandCase{{"--window-id=0x2a"}, nullptr, Run, "/p 42", true},
                      // the settings dialog appends its preview window to the user's line
                      CommandCase{{"--root", "--window-id", "0x10"}, "0x2a", Run, "/p 16", true},
                      // the daemon's options decide over stray switches
                      CommandCase{{"/c", "--root"}, "0x2a", Run, "/p 42", true},
                      CommandCase{{"--window-id"}, nullptr, Refuse, "--window-id", false},
                      CommandCase{{"--window-id", "abc"}, nullptr, Refuse, "abc", false},
                      CommandCase{{"--window-id", "0x100000000"}, nullptr, Refuse, "0x100000000", false},
                      CommandCase{{"--window-id=0"}, nullptr, Refuse, "--window-id", false},
                      CommandCase{{"--help"}, nullptr, HackCommand::ShowHelp, nullptr, false},
                      CommandCase{{"-help"}, nullptr, HackCommand::ShowHelp, nullptr, false},
                      CommandCase{{"--root", "--version"}, "0x2a", HackCommand::ShowVersion, nullptr, false},
                      CommandCase{{"--anything"}, nullptr, Refuse, "--anything", false},
                      CommandCase{{"-x"}, nullptr, Refuse, "-x", false},
                      CommandCase{{"/s", "--fpx"}, nullptr, Refuse, "--fpx", false},
                      CommandCase{{"--root=1"}, "0x2a", Refuse, "--root=1", false},
                      CommandCase{{"--help=1"}, nullptr, Refuse, "--help=1", false},
                      // help anywhere on the line wins over whatever else it holds
                      CommandCase{{"--bogus", "--help"}, nullptr, HackCommand::ShowHelp, nullptr, false},
                      CommandCase{{"--scale", "abc", "-help"}, nullptr, HackCommand::ShowHelp, nullptr, false},
                      CommandCase{{"--window-id", "--help"}, nullptr, HackCommand::ShowHelp, nullptr, false},
                      CommandCase{{"--version", "--help"}, nullptr, HackCommand::ShowHelp, nullptr, false},
                      CommandCase{{"--root", "/s", "--help"}, "junk", HackCommand::ShowHelp, nullptr, false}));

// A refusal is one line that echoes what the user wrote at most 40 characters long, in whole
// characters, whatever the argument holds.
struct RefusalCase {
  // Becomes the gtest name through the generator at the end of the instantiation, so it may hold
  // only letters, digits and underscores.
  const char* name;
  std::vector<std::string> arguments;
  // A string rather than a pointer, so the parser always receives a non-null c_str(), possibly
  // empty.
  std::string environment;  // XSCREENSAVER_WINDOW
  std::string problem;
};

class HackRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HackRefusalTest, OneLineWithTheTextCut) {
  const RefusalCase& c = GetParam();
  const HackCommand command = ParseHackCommand(c.arguments, c.environment.c_str());
  // Every row here must refuse; the whole problem text is then compared exactly, not by
  // containment.
  ASSERT_EQ(command.action, HackCommand::Refuse);
  EXPECT_EQ(command.problem, c.problem);
}

// 100002 characters in all. The echo keeps the first 40 ("--" and 38 x's) and appends "...".
const std::string kLong = "--" + std::string(100000, 'x');
// Exactly 40 characters, the most the echo keeps uncut; "FortyOneIsCut" adds one more and gets the
// "...".
const std::string kForty(40, '7');
// 50 two-byte characters, 100 bytes. Cutting at 40 whole characters keeps the first 80 bytes,
// never half a character.
const std::string kAccents = [] {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "\xc3\xa9";  // e acute, two bytes
  return text;
}();

// "LineBreakAndBrokenUtf8" shows a line break, and a trailing byte that starts a character it
// never finishes, each printed as "?", so the problem stays on one line. The refusal names the
// first argument although "/s" follows. "Environment" shows the variable's value cut at 40
// characters like any argument.
INSTANTIATE_TEST_SUITE_P(
    Refusals, HackRefusalTest,
    ::testing::Values(
        RefusalCase{"Unknown", {"--bogus"}, "", "unknown option '--bogus'"},
        RefusalCase{"LongOption", {kLong}, "", "unknown option '--" + std::string(38, 'x') + "...'"},
        RefusalCase{"FortyFitsWhole",
                    {"--window-id", kForty},
                    "",
                    "option '--window-id' needs a window id (decimal or 0x hex), not '" + kForty + "'"},
        RefusalCase{"FortyOneIsCut",
                    {"--window-id=" + kForty + "7"},
                    "",
                    "option '--window-id' needs a window id (decimal or 0x hex), not '" + kForty + "...'"},
        RefusalCase{"CutBetweenCharacters",
                    {"--scale", kAccents},
                    "",
                    "option '--scale' needs a number, not '" + kAccents.substr(0, 80) + "...'"},
        RefusalCase{"LineBreakAndBrokenUtf8", {"--bogus\nline\xc3", "/s"}, "", "unknown option '--bogus?line?'"},
        RefusalCase{"NoValue", {"--speed"}, "", "option '--speed' needs a value"},
        RefusalCase{"Environment",
                    {"--root"},
                    std::string(300, 'w'),
                    "XSCREENSAVER_WINDOW does not name a window: '" + std::string(40, 'w') + "...'"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Only presence is checked: the usage text must mention each option, each Windows switch and the
// variable somewhere.
TEST(HackUsage, NamesEveryOptionAndSwitch) {
  for (const char* word : {"--root", "--window-id", "--help", "--version", "--wayland", "--x11", "--background", "/s",
                           "/p", "/c", "XSCREENSAVER_WINDOW"}) {
    EXPECT_NE(std::string(kHackUsage).find(word), std::string::npos) << word;
  }
}

// Each test gets a runtime folder of its own, and with it guards of its own.
class HostGuardTest : public ::testing::Test {
 protected:
  // Saves XDG_RUNTIME_DIR, then points it at a path made unique by the steady clock's tick count.
  // Guards taken by earlier tests in the same process therefore never collide with this test's.
  void SetUp() override {
    const char* previous = getenv("XDG_RUNTIME_DIR");
    saved_ = previous ? previous : "";
    // Kept apart from the value so TearDown can tell unset from set-to-empty and restore exactly
    // that.
    hadValue_ = previous != nullptr;
    runtime_ = "/lumivane-guard-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (hadValue_) {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  // Goes the program's way: ParseCommandLine, then the guard check. That check returns true when
  // this run got its guard and false when the guard is already held.
  bool checkAs(const char* commandLine) { return CheckSingleInstancePerHost(ParseCommandLine(commandLine)); }
  std::string runtime_, saved_;
  bool hadValue_ = false;
};

// Each successful check keeps its guard for the rest of the test, which is why the repeated window
// is refused. 4194311 and 6291463 are 0x400007 and 0x600007. The guard key is display plus window,
// with one separate key for the full-screen run.
TEST_F(HostGuardTest, OneCopyPerWindowAndOneFullScreenRun) {
  setenv("DISPLAY", ":93", 1);
  EXPECT_TRUE(checkAs("/p 4194311"));
  EXPECT_TRUE(checkAs("/p 6291463")) << "a second monitor's window";
  EXPECT_FALSE(checkAs("/p 4194311")) << "two copies on one window";
  EXPECT_TRUE(checkAs("")) << "the full-screen run has its own guard";
  EXPECT_FALSE(checkAs(""));
  EXPECT_FALSE(checkAs("/S")) << "no recognised switch is the same full-screen run";
  setenv("DISPLAY", ":94", 1);
  EXPECT_TRUE(checkAs("/p 4194311")) << "the same id on another display is another window";
}

TEST_F(HostGuardTest, LongRuntimeFolderStillGuards) {
  // Longer than a socket name can hold: the guard name is shortened, and must stay distinct.
  setenv("XDG_RUNTIME_DIR", (runtime_ + std::string(200, 'x')).c_str(), 1);
  // "A" and "B" must still get separate guards and a second "A" must still be refused, so the
  // shortened names have to stay both distinct and repeatable.
  EXPECT_TRUE(platform::AcquireInstanceGuard("A"));
  EXPECT_TRUE(platform::AcquireInstanceGuard("B"));
  EXPECT_FALSE(platform::AcquireInstanceGuard("A"));
}

// The name is deterministic and keyed on both display and window. A null display must still differ
// from kSingleInstanceName, so a hosted run never shares the full-screen run's guard.
TEST(HostGuardName, DistinguishesWindowAndDisplay) {
  EXPECT_EQ(HostGuardName(":0", 0x400007), HostGuardName(":0", 0x400007));
  EXPECT_NE(HostGuardName(":0", 0x400007), HostGuardName(":0", 0x600007));
  EXPECT_NE(HostGuardName(":0", 0x400007), HostGuardName(":1", 0x400007));
  EXPECT_NE(HostGuardName(nullptr, 0x400007), std::string(kSingleInstanceName));
}


// The controls of xscreensaver's GL hacks: what each command line sets, which values are
// clamped (with one line naming the option), and which are refused like an unknown option.
struct ControlCase {
  // One controls row; when range is set, the value was clamped and range is the expected end of
  // the single note.
  std::vector<std::string> arguments;
  bool refused;
  bool showFps;
  // In microseconds, as delayMicroseconds is.
  std::uint32_t delay;
  float scale;
  float speed;
  const char* range = nullptr;  // clamped: what the one line for standard error says after the value
};

std::string describeControls(const std::vector<std::string>& arguments) {
  std::string text = "args:";
  for (const std::string& a : arguments) text += " [" + a + "]";
  return text;
}

class HackControlTest : public ::testing::TestWithParam<ControlCase> {};

// Every row runs with XSCREENSAVER_WINDOW "0x2a", so "--root" resolves to a hosted run and only
// the controls decide the outcome.
TEST_P(HackControlTest, SetsClampsOrRefuses) {
  const ControlCase& c = GetParam();
  const HackCommand command = ParseHackCommand(c.arguments, "0x2a");
  const std::string what = describeControls(c.arguments);
  if (c.refused) {
    ASSERT_EQ(command.action, HackCommand::Refuse) << what;
    // The one line names what was wrong: the option, or the value that is not a number.
    std::string named = c.arguments.back();
    // For "--scale=" the trailing "=" is dropped so the problem is searched for "--scale".
    // Otherwise the last argument is either the failing value, as "abc", or the option that lacks
    // one, as "--delay".
    if (named.back() == '=') named.pop_back();
    EXPECT_NE(command.problem.find(named), std::string::npos) << what << ": " << command.problem;
    return;
  }
  ASSERT_EQ(command.action, HackCommand::Run) << what << ": " << command.problem;
  EXPECT_EQ(command.controls.showFps, c.showFps) << what;
  EXPECT_EQ(command.controls.delayMicroseconds, c.delay) << what;
  EXPECT_FLOAT_EQ(command.controls.scale, c.scale) << what;
  EXPECT_FLOAT_EQ(command.controls.speed, c.speed) << what;
  // A clamp gives exactly one note; an in-range value gives none.
  ASSERT_EQ(command.notes.size(), c.range != nullptr ? 1u : 0u) << what;
  if (c.range != nullptr) {
    // The option and the value as written, the numbers as --help writes them.
    const std::string& last = c.arguments.back();
    // Rebuilds what was written. "--scale=0" splits at "=" into "--scale" and "0"; "--delay -5"
    // takes the last two arguments. The note is then "--scale 0 is out of range (0.1 to 1): using
    // 0.1".
    const std::size_t equals = last.find('=');
    const std::string option = equals != std::string::npos ? last.substr(0, equals) : c.arguments[c.arguments.size() - 2];
    const std::string value = equals != std::string::npos ? last.substr(equals + 1) : last;
    EXPECT_EQ(command.notes[0], option + " " + value + " is out of range " + c.range) << what;
  }
}

// Defaults are no frame counter, no delay, scale 1 and speed 1. Delay is decimal and rounds, so
// 2.6 gives 3, and "0x10" or "10ms" is refused. Speed and scale take exponents. Out-of-range
// values, 1e999 included, clamp to the nearer end. The words "nan" and "inf", leading blanks, an
// empty or missing value, and a value on --fps are refused.
INSTANTIATE_TEST_SUITE_P(
    Controls, HackControlTest,
    ::testing::Values(
        // defaults: today's picture
        ControlCase{{"--root"}, false, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--fps"}, false, true, 0, 1.0f, 1.0f},
        ControlCase{{"-root", "-fps"}, false, true, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--delay", "20000"}, false, false, 20000, 1.0f, 1.0f},
        ControlCase{{"--root", "--delay=0"}, false, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--delay", "2.6"}, false, false, 3, 1.0f, 1.0f},
        ControlCase{{"--root", "--scale", "0.5"}, false, false, 0, 0.5f, 1.0f},
        ControlCase{{"--root", "--scale=0.1"}, false, false, 0, 0.1f, 1.0f},
        ControlCase{{"--root", "--speed", "2.5"}, false, false, 0, 1.0f, 2.5f},
        ControlCase{{"--root", "--speed", "1e-2"}, false, false, 0, 1.0f, 0.01f},
        ControlCase{
            {"--fps", "--scale", "0.25", "--speed", "3", "--delay", "100", "--root"}, false, true, 100, 0.25f, 3.0f},
        // out of range: clamped, one line
        ControlCase{{"--root", "--delay", "-5"}, false, false, 0, 1.0f, 1.0f, "(0 to 1000000): using 0"},
        ControlCase{
            {"--root", "--delay", "5000000"}, false, false, 1000000, 1.0f, 1.0f, "(0 to 1000000): using 1000000"},
        ControlCase{{"--root", "--scale", "0.05"}, false, false, 0, 0.1f, 1.0f, "(0.1 to 1): using 0.1"},
        ControlCase{{"--root", "--scale", "2"}, false, false, 0, 1.0f, 1.0f, "(0.1 to 1): using 1"},
        ControlCase{{"--root", "--scale=0"}, false, false, 0, 0.1f, 1.0f, "(0.1 to 1): using 0.1"},
        ControlCase{{"--root", "--speed", "0"}, false, false, 0, 1.0f, 0.01f, "(0.01 to 10): using 0.01"},
        ControlCase{{"--root", "--speed", "1e999"}, false, false, 0, 1.0f, 10.0f, "(0.01 to 10): using 10"},
        ControlCase{{"--root", "--speed", "-1e999"}, false, false, 0, 1.0f, 0.01f, "(0.01 to 10): using 0.01"},
        // not a number, or no value: refused
        ControlCase{{"--root", "--scale", "abc"}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--scale", "nan"}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--speed", "inf"}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--delay", "0x10"}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--delay", "10ms"}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--speed", "1.5.2"}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--scale="}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--speed", " 2"}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--delay"}, true, false, 0, 1.0f, 1.0f},
        ControlCase{{"--root", "--fps=1"}, true, false, 0, 1.0f, 1.0f}));

// A value of 100 digits is cut to 40 characters in the note, as refusals are, while the clamp
// still reports the limit 1000000.
TEST(HackControls, ALongValueIsCutInTheNote) {
  const HackCommand command = ParseHackCommand({"--root", "--delay", "1" + std::string(99, '0')}, "0x2a");
  ASSERT_EQ(command.notes.size(), 1u);
  EXPECT_EQ(command.notes[0],
            "--delay 1000000000000000000000000000000000000000... is out of range (0 to 1000000): using 1000000");
}

TEST(HackControls, GoWithEveryKindOfRunAndTheUsageNamesThem) {
  // A locker's run, a preview, the full-screen switch: the controls ride along unchanged.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--root", "--scale", "0.5"}, std::vector<std::string>{"--window-id", "0x10", "--scale", "0.5"},
        std::vector<std::string>{"/s", "--scale", "0.5"}, std::vector<std::string>{"/p", "42", "--scale", "0.5"}}) {
    // XSCREENSAVER_WINDOW is set here, yet the /s and /p runs still succeed with the scale read.
    const HackCommand command = ParseHackCommand(arguments, "0x2a");
    ASSERT_EQ(command.action, HackCommand::Run) << describeControls(arguments);
    EXPECT_FLOAT_EQ(command.controls.scale, 0.5f) << describeControls(arguments);
  }
  // The controls are kept out of the translated line, which holds only the switch: "/p 42",
  // without "--scale".
  EXPECT_EQ(ParseHackCommand({"/p", "42", "--scale", "0.5"}, nullptr).commandLine, "/p 42");
  for (const char* word : {"--fps", "--delay", "--scale", "--speed"}) {
    EXPECT_NE(std::string(kHackUsage).find(word), std::string::npos) << word;
  }
}

}  // namespace

// Which display server a run goes to: the full-screen runs may take the Wayland session,
// a window that an X11 host gave stays on X11, and contradictions are refused.
struct DisplayCase {
  std::vector<std::string> arguments;
  const char* environment;  // XSCREENSAVER_WINDOW
  HackCommand::Action action;
  DisplayServer server;
  bool background;
  bool xWindow;
  const char* refusal;  // for Refuse: what the line must name
};

class DisplayChoiceTest : public ::testing::TestWithParam<DisplayCase> {};

// The ASSERT stops refused rows before the server, background and xWindow fields, which mean
// nothing for them.
TEST_P(DisplayChoiceTest, Chooses) {
  const DisplayCase& c = GetParam();
  const HackCommand command = ParseHackCommand(c.arguments, c.environment);
  std::string args;
  for (const std::string& a : c.arguments) args += " [" + a + "]";
  ASSERT_EQ(command.action, c.action) << args << ": " << command.problem;
  if (c.action == HackCommand::Refuse) {
    EXPECT_NE(command.problem.find(c.refusal), std::string::npos) << args << ": " << command.problem;
    return;
  }
  EXPECT_EQ(command.server, c.server) << args;
  EXPECT_EQ(command.background, c.background) << args;
  EXPECT_EQ(command.xWindow, c.xWindow) << args;
}

constexpr auto Either = DisplayServer::Either;
constexpr auto Wayland = DisplayServer::Wayland;
constexpr auto X11 = DisplayServer::X11;

// The default is Either; --wayland or --x11 picks one, and a repeat is accepted. --background
// implies Wayland. xWindow is set for --root (with or without the variable), --window-id and "/p
// 42", but not for /s, /c or no switch. Refused: both servers, --x11 or a numbered /p with
// --background, --wayland with --root, and a value on a flag. "/p 42 --x11" and "/c --wayland" are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Options, DisplayChoiceTest,
    ::testing::Values(DisplayCase{{"/s"}, nullptr, Run, Either, false, false, ""},
                      DisplayCase{{}, nullptr, Run, Either, false, false, ""},
                      DisplayCase{{"--wayland"}, nullptr, Run, Wayland, false, false, ""},
                      DisplayCase{{"-x11", "/s"}, nullptr, Run, X11, false, false, ""},
                      DisplayCase{{"--wayland", "--wayland"}, nullptr, Run, Wayland, false, false, ""},
                      DisplayCase{{"--background"}, nullptr, Run, Wayland, true, false, ""},
                      DisplayCase{{"--background", "--wayland", "--fps"}, nullptr, Run, Wayland, true, false, ""},
                      // Locker options name an X window, or a full screen the locker owns on X.
                      DisplayCase{{"--root"}, nullptr, Run, Either, false, true, ""},
                      DisplayCase{{"--root"}, "0x2a", Run, Either, false, true, ""},
                      DisplayCase{{"--window-id", "42"}, nullptr, Run, Either, false, true, ""},
                      DisplayCase{{"/p", "42"}, nullptr, Run, Either, false, true, ""},
                      DisplayCase{{"/p", "42", "--x11"}, nullptr, Run, X11, false, true, ""},
                      DisplayCase{{"/c", "--wayland"}, nullptr, Run, Wayland, false, false, ""},
                      DisplayCase{{"--wayland", "--x11"}, nullptr, Refuse, Either, false, false, "exclude"},
                      DisplayCase{{"--x11", "--background"}, nullptr, Refuse, Either, false, false, "--background"},
                      DisplayCase{{"--wayland", "--root"}, "0x2a", Refuse, Either, false, false, "X window"},
                      DisplayCase{{"--background", "/p", "42"}, nullptr, Refuse, Either, false, false, "--background"},
                      DisplayCase{{"--wayland=1"}, nullptr, Refuse, Either, false, false, "--wayland=1"}));
