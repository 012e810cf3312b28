// The idle watcher's command line: --idle and --idle-autostart with their seconds, the saver
// options they pass on, what they refuse; and the autostart entry's Exec line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/linux/hack_options.h"
#include "shell/linux/idle/autostart.h"

namespace {

using Args = std::vector<std::string>;

struct IdleCase {
  Args arguments;
  HackCommand::Action action;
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
  const HackCommand command = ParseHackCommand(c.arguments, "0x2a");
  ASSERT_EQ(command.action, c.action) << describe(c.arguments) << ": " << command.problem;
  if (c.action == HackCommand::Refuse) {
    EXPECT_EQ(command.problem, c.text) << describe(c.arguments);
    return;
  }
  EXPECT_EQ(command.idleSeconds, c.seconds) << describe(c.arguments);
  EXPECT_EQ(command.saverArguments, c.saver) << describe(c.arguments);
}

constexpr auto Watch = HackCommand::WatchIdle;
constexpr auto Autostart = HackCommand::IdleAutostart;
constexpr auto Refuse = HackCommand::Refuse;
const std::string kRange = "needs whole seconds from 1 to 86400";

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
  for (const Case& c : {Case{"/usr/libexec/xscreensaver/lumivane", "Exec=/usr/libexec/xscreensaver/lumivane --idle 60"},
                        Case{"/opt/my saver/lumivane", "Exec=\"/opt/my saver/lumivane\" --idle 60"},
                        Case{"/opt/100%/lumivane", "Exec=\"/opt/100%%/lumivane\" --idle 60"},
                        Case{"/opt/a\"b$c/lumivane", "Exec=\"/opt/a\\\\\"b\\\\$c/lumivane\" --idle 60"}}) {
    const std::string entry = IdleAutostartEntry(c.program, 60, {});
    EXPECT_NE(entry.find("\n" + c.exec + "\n"), std::string::npos) << entry;
  }
  const std::string entry = IdleAutostartEntry("/usr/bin/lumivane", 600, {"--scale", "0.5", "--fps"});
  EXPECT_NE(entry.find("\nExec=/usr/bin/lumivane --idle 600 --scale 0.5 --fps\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << entry;
}

}  // namespace
