// The idle watcher's command line: --idle and --idle-autostart with their seconds, the saver
// options they pass on, what they refuse; and the autostart entry's Exec line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/linux/hack_options.h"
#include "session/linux/idle/autostart.h"

namespace {

using Args = std::vector<std::string>;

// One idle row: the expected action, the idle seconds, the saver options passed on, and for Refuse
// the exact problem line.
struct IdleCase {
  Args arguments;
  HackCommand::Action action;
  // 0 for "--idle-autostart=off" and for every row that ends in neither a watch nor an autostart.
  unsigned seconds;  // WatchIdle, IdleAutostart
  Args saver;        // the saver options passed on
  std::string text;  // Refuse: the whole line
};

std::string describe(const Args& arguments) {
  std::string text = "args:";
  for (const std::string& a : arguments) text += " [" + a + "]";
  return text;
}

class IdleOptionTest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(IdleOptionTest, Reads) {
  const IdleCase& c = GetParam();
  // The variable is "0x2a" here too; it changes nothing, since --root is refused beside --idle
  // whatever the variable holds.
  const HackCommand command = ParseHackCommand(c.arguments, "0x2a");
  ASSERT_EQ(command.action, c.action) << describe(c.arguments) << ": " << command.problem;
  if (c.action == HackCommand::Refuse) {
    // Compared whole, so the wording, quotes and echoed value must match exactly.
    EXPECT_EQ(command.problem, c.text) << describe(c.arguments);
    return;
  }
  EXPECT_EQ(command.idleSeconds, c.seconds) << describe(c.arguments);
  EXPECT_EQ(command.saverArguments, c.saver) << describe(c.arguments);
}

constexpr auto Watch = HackCommand::WatchIdle;
constexpr auto Autostart = HackCommand::IdleAutostart;
constexpr auto Refuse = HackCommand::Refuse;
// The shared middle of every seconds refusal; --idle-autostart adds " or 'off'" after it.
const std::string kRange = "needs whole seconds from 1 to 86400";

// Seconds are whole decimal numbers from 1 to 86400, leading zeros allowed, so "007" gives 7.
// Anything else is refused and echoed as written, empty included. Only --idle-autostart takes
// "off", giving 0. Saver options come out as --fps, --delay, --scale, --speed, split from "=",
// clamped (speed 99 gives 10) and dropped at their defaults. Other options, switches included, are
// refused; --help and --version still win, as "--idle 0 --help" shows.
INSTANTIATE_TEST_SUITE_P(
    Options, IdleOptionTest,
    ::testing::Values(
        IdleCase{{"--idle", "300"}, Watch, 300, {}, ""}, IdleCase{{"-idle=1"}, Watch, 1, {}, ""},
        IdleCase{{"--idle", "86400"}, Watch, 86400, {}, ""}, IdleCase{{"--idle", "007"}, Watch, 7, {}, ""},
        // the saver options go to the saver, clamped as the saver would clamp them
        IdleCase{{"--scale", "0.5", "--idle", "60", "--fps"}, Watch, 60, {"--fps", "--scale", "0.5"}, ""},
        IdleCase{
            {"--idle", "60", "--speed", "99", "--delay=20000"}, Watch, 60, {"--delay", "20000", "--speed", "10"}, ""},
        IdleCase{{"--idle", "60", "--scale", "1", "--speed", "1"}, Watch, 60, {}, ""},
        IdleCase{{"--idle-autostart", "600", "--scale", "0.25"}, Autostart, 600, {"--scale", "0.25"}, ""},
        IdleCase{{"--idle-autostart=off"}, Autostart, 0, {}, ""},
        // seconds out of range or not a whole number
        IdleCase{{"--idle", "0"}, Refuse, 0, {}, "option '--idle' " + kRange + ", not '0'"},
        IdleCase{{"--idle", "86401"}, Refuse, 0, {}, "option '--idle' " + kRange + ", not '86401'"},
        IdleCase{{"--idle", "-5"}, Refuse, 0, {}, "option '--idle' " + kRange + ", not '-5'"},
        IdleCase{{"--idle", "1.5"}, Refuse, 0, {}, "option '--idle' " + kRange + ", not '1.5'"},
        IdleCase{{"--idle=5s"}, Refuse, 0, {}, "option '--idle' " + kRange + ", not '5s'"},
        IdleCase{{"--idle", " 5"}, Refuse, 0, {}, "option '--idle' " + kRange + ", not ' 5'"},
        IdleCase{{"--idle="}, Refuse, 0, {}, "option '--idle' " + kRange + ", not ''"},
        IdleCase{{"--idle", "99999999999999999999999"},
                 Refuse,
                 0,
                 {},
                 "option '--idle' " + kRange + ", not '99999999999999999999999'"},
        IdleCase{{"--idle", "off"}, Refuse, 0, {}, "option '--idle' " + kRange + ", not 'off'"},
        IdleCase{
            {"--idle-autostart", "on"}, Refuse, 0, {}, "option '--idle-autostart' " + kRange + " or 'off', not 'on'"},
        IdleCase{{"--idle"}, Refuse, 0, {}, "option '--idle' needs a value"},
        IdleCase{{"--scale", "abc", "--idle", "5"}, Refuse, 0, {}, "option '--scale' needs a number, not 'abc'"},
        // what the watcher does not take
        IdleCase{{"--idle", "5", "/s"},
                 Refuse,
                 0,
                 {},
                 "option '--idle' takes only the saver options (--fps, --delay, --scale, --speed), not '/s'"},
        IdleCase{{"--root", "--idle", "5"},
                 Refuse,
                 0,
                 {},
                 "option '--idle' takes only the saver options (--fps, --delay, --scale, --speed), not '--root'"},
        IdleCase{{"--idle", "5", "--window-id=0x2a"},
                 Refuse,
                 0,
                 {},
                 "option '--idle' takes only the saver options (--fps, --delay, --scale, --speed), not '--window-id'"},
        IdleCase{{"--idle", "5", "--background"},
                 Refuse,
                 0,
                 {},
                 "option '--idle' takes only the saver options (--fps, --delay, --scale, --speed), not '--background'"},
        IdleCase{{"--idle", "5", "--idle-autostart", "5"},
                 Refuse,
                 0,
                 {},
                 "options '--idle' and '--idle-autostart' exclude each other"},
        IdleCase{{"--idle", "5", "--bogus"}, Refuse, 0, {}, "unknown option '--bogus'"},
        // help and version still win
        IdleCase{{"--idle", "0", "--help"}, HackCommand::ShowHelp, 0, {}, ""},
        IdleCase{{"--version", "--idle", "5"}, HackCommand::ShowVersion, 0, {}, ""}));

// The usage must give each idle option with its argument form and name the D-Bus service the
// watcher relies on.
TEST(IdleUsage, NamesTheOptions) {
  for (const char* word : {"--idle SECONDS", "--idle-autostart SECONDS|off", "org.freedesktop.ScreenSaver"}) {
    EXPECT_NE(std::string(kHackUsage).find(word), std::string::npos) << word;
  }
}

// The Exec line: a path with blanks, quotes or a percent sign still names the program.
TEST(IdleAutostartEntry, QuotesTheProgramAsTheFormatWants) {
  struct Case {
    std::string program;
    std::string exec;
  };
  // A plain path stays bare and a path with a blank is quoted. Inside quotes, a percent sign is
  // doubled, and a double quote or dollar sign gets a backslash. That backslash is doubled again,
  // so the file holds two before each.
  for (const Case& c : {Case{"/usr/libexec/xscreensaver/lumivane", "Exec=/usr/libexec/xscreensaver/lumivane --idle 60"},
                        Case{"/opt/my saver/lumivane", "Exec=\"/opt/my saver/lumivane\" --idle 60"},
                        Case{"/opt/100%/lumivane", "Exec=\"/opt/100%%/lumivane\" --idle 60"},
                        Case{"/opt/a\"b$c/lumivane", "Exec=\"/opt/a\\\\\"b\\\\$c/lumivane\" --idle 60"}}) {
    const std::string entry = IdleAutostartEntry(c.program, 60, {});
    EXPECT_NE(entry.find("\n" + c.exec + "\n"), std::string::npos) << entry;
  }
  // Saver options follow "--idle 600" in the order given. rfind from position 0 matches only at
  // the start, so the entry must open with the group header and Type line.
  const std::string entry = IdleAutostartEntry("/usr/bin/lumivane", 600, {"--scale", "0.5", "--fps"});
  EXPECT_NE(entry.find("\nExec=/usr/bin/lumivane --idle 600 --scale 0.5 --fps\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << entry;
}

// Where the entry goes: an unusable variable (unset, empty, relative) is passed over, and
// with neither usable there is no folder at all (never "/.config").
TEST(IdleAutostartFolder, TakesOnlyAbsoluteFolders) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string folder;
  };
  for (const Case& c :
       {Case{"/x/config", "/home/u", "/x/config/autostart"}, Case{nullptr, "/home/u", "/home/u/.config/autostart"},
        Case{"", "/home/u", "/home/u/.config/autostart"}, Case{"config", "/home/u", "/home/u/.config/autostart"},
        Case{"/x/config", nullptr, "/x/config/autostart"}, Case{nullptr, nullptr, ""}, Case{"", "", ""},
        Case{nullptr, "home", ""}, Case{"rel", "", ""}}) {
    // An absolute XDG value wins outright. Otherwise an absolute HOME gives
    // HOME/.config/autostart, and an empty value counts as unset. With neither absolute the result
    // is empty, so nothing is written under "/.config".
    EXPECT_EQ(IdleAutostartFolder(c.xdg, c.home), c.folder)
        << (c.xdg != nullptr ? c.xdg : "(unset)") << " / " << (c.home != nullptr ? c.home : "(unset)");
  }
}

// A path the entry cannot hold is refused before anything is written: a control character
// would split or end the Exec line, and the format is UTF-8.
TEST(DesktopEntryCanHold, RefusesControlsAndBrokenUtf8) {
  struct Case {
    std::string text;
    bool holds;
  };
  // The explicit length 8 keeps the inner NUL in the string, since a literal alone would end
  // there. An empty path holds, and tab and carriage return are refused like a line break.
  for (const Case& c :
       {Case{"/usr/bin/lumivane", true}, Case{"/opt/my saver/lumivane", true},
        Case{"/opt/caf\xc3\xa9/\xe2\x98\x83/\xf0\x9f\x8c\x8a", true}, Case{"", true}, Case{"/opt/a\nb/lumivane", false},
        Case{"/opt/a\rb", false}, Case{"/opt/a\tb", false}, Case{std::string("/opt/a\0b", 8), false},
        Case{"/opt/a\x1b[0m", false}, Case{"/opt/a\x7f", false}, Case{"/opt/a\xc2\x85", false},  // DEL, C1 next line
        Case{"/opt/\xe9t\xe9", false},                                                           // Latin-1
        Case{"/opt/\xc3", false}, Case{"/opt/\xe2\x98", false},                                  // cut short
        Case{"/opt/\xc0\xaf", false}, Case{"/opt/\xed\xa0\x80", false},                          // overlong, surrogate
        Case{"/opt/\xf4\x90\x80\x80", false}}) {                                                 // past U+10FFFF
    // PrintToString shows the bytes escaped, so a failing control or broken byte stays readable in
    // the message.
    EXPECT_EQ(DesktopEntryCanHold(c.text), c.holds) << testing::PrintToString(c.text);
  }
}

}  // namespace
