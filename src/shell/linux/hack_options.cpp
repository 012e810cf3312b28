/*
 * Turns the Linux command line into a HackCommand and names the single-instance guard for a run.
 * ParseHackCommand reads the arguments in one pass. Arguments with a letter after one or two
 * dashes are checked as options as they come; everything else is joined into a switch line that
 * ParseCommandLine reads afterwards. The first bad option refuses the whole line. chooseRun then
 * picks a given window id, or --root with XSCREENSAVER_WINDOW, or the switches, and the
 * display-server options are checked against that choice. HostGuardName and
 * CheckSingleInstancePerHost guard each target window, or each X server for a full-screen run.
 */
#include "shell/linux/hack_options.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/instance_guard_linux.h"
#include "platform/linux/x11.h"
#include "shell/launch.h"
#include "shell/linux/hack_controls.h"
#include "shell/linux/idle_options.h"

namespace {

// Counts 2 dashes for a "--" prefix, 1 for "-", else 0. A lone "-" or "--" is no option, since a
// letter must follow, so "/s", "-5" and "0x1f" all go to the switch text.
bool isOption(const std::string& argument) {
  // "-5" stays a number (a handle after "/p"); options start with a letter.
  std::size_t dashes = argument.rfind("--", 0) == 0 ? 2 : (argument.rfind('-', 0) == 0 ? 1 : 0);
  return dashes > 0 && argument.size() > dashes && std::isalpha(static_cast<unsigned char>(argument[dashes]));
}

// An option's name without its dashes and "=value".
std::string optionName(const std::string& argument) {
  // Called only on arguments isOption accepted, so anything not starting "--" has exactly one
  // dash. Example: "--delay=500" gives dashes 2, equals 7 and the name "delay"; "-fps" gives
  // "fps".
  const std::size_t dashes = argument.rfind("--", 0) == 0 ? 2 : 1;
  const std::size_t equals = argument.find('=');
  return argument.substr(dashes, equals == std::string::npos ? std::string::npos : equals - dashes);
}

// Exact match only: "--help=1" is not help and ends as an unknown option.
bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-help"; }

// A digit anywhere decides whether slashCommand treats the switch line as naming a handle: "/p"
// has none, while "/p 0" and "/p 0x1f" do.
bool hasDigit(const std::string& text) {
  for (char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

// A "0x" number where the Windows parse reads only decimal: the hex value, saturating past the
// range of a handle so that it never wraps round to a window that exists. False when the text
// is not hex.
bool readHexHandle(const char* text, NativeWindow* out) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  // Needs "0x" followed by at least one hex digit, so a decimal handle returns false and stays as
  // written.
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || !std::isxdigit(static_cast<unsigned char>(text[2]))) {
    return false;
  }
  NativeWindow value = 0;
  for (const char* p = text + 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
    const int c = std::tolower(static_cast<unsigned char>(*p));
    const unsigned digit = static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
    // Stops before value*16+digit would pass UINTPTR_MAX. The value then stays at UINTPTR_MAX, the
    // remaining digits are skipped, and the text still counts as hex.
    if (value > (UINTPTR_MAX - digit) / 16) {
      value = UINTPTR_MAX;
      break;
    }
    value = value * 16 + digit;
  }
  *out = value;
  return true;
}

// Every other field keeps its default; ParseHackCommand returns this as soon as it meets the first
// problem.
HackCommand refuse(std::string problem) {
  HackCommand command;
  command.action = HackCommand::Refuse;
  command.problem = std::move(problem);
  return command;
}

// The one form of every run into a given window: the handle rewritten in decimal as "/p N", with
// quiet output and xWindow set, so the later --wayland and --background checks refuse it.
HackCommand hostedIn(NativeWindow window) {
  HackCommand command;
  command.commandLine = "/p " + std::to_string(window);
  command.hosted = true;
  command.host = window;
  command.quiet = true;
  command.xWindow = true;
  return command;
}

// The switches as Windows passes them, with what X adds: a "0x" handle, and the window of
// XSCREENSAVER_WINDOW for a preview switch that names none.
HackCommand slashCommand(const std::string& text, const char* xscreensaverWindow) {
  // The command line starts as the switch text as written; a run other than Preview keeps it
  // unchanged, with xWindow left false.
  HackCommand command;
  command.commandLine = text;
  std::size_t handleAt = kNoHandleText;
  const LaunchOptions options = ParseCommandLine(text.c_str(), &handleAt);
  if (options.mode != Preview) return command;
  command.xWindow = true;
  NativeWindow window = 0;
  // No digit at all: a bare "/p" takes XSCREENSAVER_WINDOW when that parses, else the line stays
  // "/p" as written.
  if (!hasDigit(text)) {
    // Only where no number was written at all: a handle that reads as 0 stays a failure.
    if (ParseXWindowId(xscreensaverWindow, &window)) command.commandLine = "/p " + std::to_string(window);
  } else if (handleAt != kNoHandleText && readHexHandle(text.c_str() + handleAt, &window)) {
    // Rewrites a "0x" handle in decimal, e.g. "/p 0x400007" becomes "/p 4194311"; a decimal handle
    // keeps the text as written.
    command.commandLine = "/p " + std::to_string(window);
  }
  return command;
}

}  // namespace

const char* const kHackUsage =
    "Usage: lumivane [OPTION]\n"
    "       lumivane [/s | /p ID | /c]\n"
    "Lumivane 3D Screensaver: glowing curved streaks waving over a dark ground.\n"
    "\n"
    "Options (one dash or two):\n"
    "  --root          draw into the window named by XSCREENSAVER_WINDOW, as xscreensaver\n"
    "                  asks of its hacks; without that variable, the same as /s\n"
    "  --window-id ID  draw into the window ID (decimal or 0x hex)\n"
    "  --fps           show the frame rate and the processor load in a corner\n"
    "  --delay MICROSECONDS\n"
    "                  at least this long between frames (0 to 1000000; 0, the\n"
    "                  default, keeps the display's rate)\n"
    "  --scale F       draw at this fraction of the window's size and stretch it\n"
    "                  over the window (0.1 to 1, default 1): less work per frame\n"
    "  --speed F       the picture moves F times as fast (0.01 to 10, default 1)\n"
    "  --wayland       draw on the Wayland session (layer-shell), or say why not\n"
    "  --x11           draw through X11 even on a Wayland session\n"
    "  --background    on Wayland: under every window, as a wallpaper; input passes\n"
    "                  through and only a signal ends it\n"
    "  --idle SECONDS  watch the session: after SECONDS (1 to 86400) without input,\n"
    "                  start the saver full screen with the options --fps, --delay,\n"
    "                  --scale and --speed given here; not while a video player or\n"
    "                  presentation holds an org.freedesktop.ScreenSaver inhibit\n"
    "  --idle-autostart SECONDS|off\n"
    "                  start the idle watcher at each login (a desktop entry in\n"
    "                  ~/.config/autostart), or no longer\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Switches, as Windows passes them to a screensaver:\n"
    "  /s              full screen until a key or a click\n"
    "  /p ID           a live preview inside the window ID (decimal or 0x hex)\n"
    "  /c              the About window\n"
    "  (none)          full screen as /s, one such copy at a time\n"
    "\n"
    "On a Wayland session whose compositor offers layer-shell (sway, Hyprland, KDE\n"
    "Plasma) /s and no switch cover every output; elsewhere they draw through X11.\n"
    "\n"
    "It exits with status 0 whenever it ends by itself (a key or a click, its window\n"
    "or its display server gone, a failed start, a refused option). SIGTERM, SIGINT\n"
    "and SIGHUP end it by that same signal, as xscreensaver expects; SIGPIPE is\n"
    "ignored, so a closed output does not end it; any other signal has its default\n"
    "action.\n";

bool ParseXWindowId(const char* text, NativeWindow* out) {
  *out = 0;
  if (text == nullptr) return false;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  // A "0x" prefix selects base 16. "0x" with no digit after it counts no digits and fails below.
  unsigned base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  std::uint64_t value = 0;
  int digits = 0;
  // digits counts the characters consumed; each step multiplies by the base and adds the new
  // digit.
  for (;; ++p, ++digits) {
    const unsigned char c = static_cast<unsigned char>(*p);
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c)) {
      digit = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
    } else {
      break;
    }
    value = value * base + digit;
    // Checking after every digit keeps the value at or below kLargestId before the next multiply,
    // so the 64-bit value does not wrap whatever the number of digits.
    if (value > platform::x11::kLargestId) return false;  // and the next digit cannot overflow
  }
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  // Only blanks may follow the digits. "12x", an empty text and ids that IsWindowId rejects all
  // fail, while " 0x400007 " gives 4194311.
  if (digits == 0 || *p != '\0' || !platform::x11::IsWindowId(value)) return false;
  *out = static_cast<NativeWindow>(value);
  return true;
}

namespace {
// What runs, once the options are read.
HackCommand chooseRun(bool root, bool haveWindowId, NativeWindow windowId, const std::string& switches,
                      const char* xscreensaverWindow);
}  // namespace

HackCommand ParseHackCommand(const std::vector<std::string>& arguments, const char* xscreensaverWindow) {
  // Asking for help anywhere on the line gets it, whatever else the line holds.
  for (const std::string& argument : arguments) {
    if (isHelp(argument)) {
      HackCommand command;
      command.action = HackCommand::ShowHelp;
      return command;
    }
  }
  DisplayControls controls;
  std::vector<std::string> notes;
  bool root = false;
  bool haveWindowId = false;
  NativeWindow windowId = 0;
  std::string switches;
  DisplayServer server = DisplayServer::Either;
  bool background = false;
  std::string idleOption;  // --idle or --idle-autostart as written, with its seconds
  unsigned idleSeconds = 0;
  std::string notForIdle;  // the first thing written that the idle watcher does not take
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Remembers only the first argument that is no control or idle option, cut at its '=', so that
    // --idle can name it. Values read through takeValue never reach this check, because the index
    // steps past them.
    if (!isOption(argument) || (!IsControlOption(optionName(argument)) && !IsIdleOption(optionName(argument)))) {
      if (notForIdle.empty()) notForIdle = argument.substr(0, argument.find('='));
    }
    // Non-options join the switch text with single spaces: "/p" then "0x1f" becomes "/p 0x1f".
    if (!isOption(argument)) {
      if (!switches.empty()) switches += ' ';
      switches += argument;
      continue;
    }
    // isOption guarantees at least two characters here, so argument[1] exists; the name matches
    // what optionName gives.
    const std::size_t dashes = argument[1] == '-' ? 2 : 1;
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(dashes, equals == std::string::npos ? std::string::npos : equals - dashes);
    // The option's value: after its '=', else the next argument. False when there is none.
    auto takeValue = [&](std::string* value) {
      if (equals != std::string::npos) {
        *value = argument.substr(equals + 1);
        return true;
      }
      if (i + 1 >= arguments.size()) return false;
      *value = arguments[++i];
      return true;
    };
    // Flag options match only without "=": "--version=1" or "--root=x" fall through to the
    // unknown-option refusal.
    if (name == "version" && equals == std::string::npos) {
      HackCommand command;
      command.action = HackCommand::ShowVersion;
      return command;
    }
    if (name == "root" && equals == std::string::npos) {
      root = true;
    } else if ((name == "wayland" || name == "x11") && equals == std::string::npos) {
      const DisplayServer chosen = name == "wayland" ? DisplayServer::Wayland : DisplayServer::X11;
      // Repeating the same server option is accepted; only the other one conflicts.
      if (server != DisplayServer::Either && server != chosen) {
        return refuse("options '--wayland' and '--x11' exclude each other");
      }
      server = chosen;
    } else if (name == "background" && equals == std::string::npos) {
      background = true;
    } else if (name == "window-id") {
      std::string value;
      if (!takeValue(&value)) return refuse("option '" + ShownText(argument) + "' needs a window id");
      if (!ParseXWindowId(value.c_str(), &windowId)) {
        // Shows the option without its "=value", and the value by itself.
        return refuse("option '" + ShownText(argument.substr(0, equals)) +
                      "' needs a window id (decimal or 0x hex), not '" + ShownText(value) + "'");
      }
      haveWindowId = true;
    } else if (IsIdleOption(name)) {
      const std::string option = argument.substr(0, equals);
      std::string value;
      if (!takeValue(&value)) return refuse("option '" + ShownText(argument) + "' needs a value");
      // Checked only after the value is taken, so a missing value is reported first. The same
      // option repeated is read again.
      if (!idleOption.empty() && idleOption != name) {
        return refuse("options '--idle' and '--idle-autostart' exclude each other");
      }
      const std::string problem = ReadIdleValue(option, name, value, &idleSeconds);
      if (!problem.empty()) return refuse(problem);
      idleOption = name;
    } else if (IsControlOption(name)) {
      const std::string option = argument.substr(0, equals);
      std::string value;
      // Flag controls such as --fps take no value; written with "=", they are refused as unknown
      // rather than ignored.
      if (ControlTakesValue(name)) {
        if (!takeValue(&value)) return refuse("option '" + ShownText(argument) + "' needs a value");
      } else if (equals != std::string::npos) {
        return refuse("unknown option '" + ShownText(argument) + "'");
      }
      std::string note;
      const std::string problem = ApplyControlOption(option, name, value, &controls, &note);
      if (!problem.empty()) return refuse(problem);
      // Clamp notes keep the order of the options and travel with whatever command is returned.
      if (!note.empty()) notes.push_back(note);
    } else {
      return refuse("unknown option '" + ShownText(argument) + "'");
    }
  }
  // In idle mode nothing but control options may stand beside it. A switch, --root or --window-id
  // is refused by name, e.g. "--idle 60 /s" names '/s'.
  if (!idleOption.empty()) {
    if (!notForIdle.empty()) {
      return refuse("option '--" + idleOption +
                    "' takes only the saver options (--fps, --delay, --scale, --speed), not '" + ShownText(notForIdle) +
                    "'");
    }
    HackCommand command;
    command.action = idleOption == "idle" ? HackCommand::WatchIdle : HackCommand::IdleAutostart;
    command.idleSeconds = idleSeconds;
    // The saver started later gets the controls in their checked and clamped form, not as the user
    // wrote them.
    command.saverArguments = SaverArguments(controls);
    command.controls = controls;
    command.notes = notes;
    return command;
  }
  // A refusal from chooseRun, such as a bad XSCREENSAVER_WINDOW, comes before the display-server
  // checks.
  HackCommand command = chooseRun(root, haveWindowId, windowId, switches, xscreensaverWindow);
  if (command.action == HackCommand::Refuse) return command;
  // --background implies Wayland, so it conflicts with --x11. After that, any run into an X window
  // is refused under whichever option forced Wayland, e.g. "--background --root" names
  // '--background'.
  if (background && server == DisplayServer::X11) return refuse("option '--background' is for Wayland, not '--x11'");
  if (background) server = DisplayServer::Wayland;
  if (command.xWindow && server == DisplayServer::Wayland) {
    return refuse(std::string("option '") + (background ? "--background" : "--wayland") +
                  "' cannot draw into an X window (--root, --window-id, /p)");
  }
  command.server = server;
  command.background = background;
  command.controls = controls;
  command.notes = notes;
  return command;
}

namespace {

HackCommand chooseRun(bool root, bool haveWindowId, NativeWindow windowId, const std::string& switches,
                      const char* xscreensaverWindow) {
  // The settings dialog appends its preview window to the user's "--root" line: that wins.
  if (haveWindowId) return hostedIn(windowId);
  if (root) {
    // --root with XSCREENSAVER_WINDOW unset or empty runs full screen like /s, but quiet and
    // marked as an X window, so --wayland beside it is refused.
    if (xscreensaverWindow == nullptr || *xscreensaverWindow == '\0') {
      HackCommand command;
      command.commandLine = "/s";
      command.quiet = true;
      command.xWindow = true;  // a locker's option: its hosts are X11 programs
      return command;
    }
    NativeWindow window = 0;
    // A variable that is set but unreadable is refused rather than falling back to full screen.
    if (!ParseXWindowId(xscreensaverWindow, &window)) {
      return refuse("XSCREENSAVER_WINDOW does not name a window: '" + ShownText(xscreensaverWindow) + "'");
    }
    return hostedIn(window);
  }
  // With neither option given, the switch text decides.
  return slashCommand(switches, xscreensaverWindow);
}

}  // namespace

// Example: display ":0" and host 4194311 give kSingleInstanceName followed by "@:0#0x400007". A
// null display leaves the part between '@' and '#' empty. The 32 bytes hold "0x", sixteen hex
// digits and the terminator.
std::string HostGuardName(const char* display, NativeWindow host) {
  char window[32];
  std::snprintf(window, sizeof window, "0x%llx", static_cast<unsigned long long>(host));
  return std::string(kSingleInstanceName) + "@" + (display != nullptr ? display : "") + "#" + window;
}

namespace {

// One full-screen saver per X server, however DISPLAY spells it: a second one would stand
// over the first, and each would take the other's windows and grabs for a locker's. Without a
// server to ask, the session's guard.
bool HoldFullScreenGuard() {
  // ServerToken names the server, so different DISPLAY spellings of one server share one guard.
  // The connection serves only that and is closed before the guard is taken.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return CheckSingleInstance();
  const std::string server = platform::x11::ServerToken(display);
  XCloseDisplay(display);
  return platform::AcquireUserInstanceGuard((std::string(kSingleInstanceName) + "@" + server).c_str());
}

}  // namespace

bool CheckSingleInstancePerHost(const LaunchOptions& options) {
  // Every mode other than Preview takes the one per-server guard. A preview guards only its target
  // window, named with DISPLAY as the environment gives it.
  if (options.mode != Preview) {
    if (HoldFullScreenGuard()) return true;
    std::fputs("lumivane: another full-screen Lumivane saver already runs on this display: this one ends\n", stderr);
    return false;
  }
  if (platform::AcquireInstanceGuard(HostGuardName(std::getenv("DISPLAY"), options.targetWindow).c_str())) return true;
  std::fprintf(stderr, "lumivane: another Lumivane saver already draws in window 0x%llx: this one ends\n",
               static_cast<unsigned long long>(options.targetWindow));
  return false;
}
