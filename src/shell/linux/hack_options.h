// The Linux command line: the Windows switches ("/s", "/p ID", "/c"), plus the options that
// xscreensaver gives its hacks ("--root" with XSCREENSAVER_WINDOW, "--window-id ID").
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/controls.h"
#include "shell/launch.h"

// An X window id as xscreensaver writes it: decimal or "0x" hex, blanks around it allowed.
// False (and 0) for anything else, zero and ids beyond 32 bits included.
bool ParseXWindowId(const char* text, NativeWindow* out);

// Which display server draws the full-screen run: the Wayland session's where one with
// layer-shell is there, else X11; or the one the user forced.
enum class DisplayServer { Either, Wayland, X11 };

struct HackCommand {
  // WatchIdle: --idle, the session's idle watcher; IdleAutostart: --idle-autostart.
  enum Action { Run, ShowHelp, ShowVersion, Refuse, WatchIdle, IdleAutostart };
  Action action = Run;
  // What the entry point runs, in the Windows form: "/p 4194311", "/s", "/c".
  std::string commandLine;
  // The daemon's options named the window to draw in: a run that cannot draw there waits for
  // the window to go instead of ending into the daemon's restart.
  bool hosted = false;
  NativeWindow host = 0;
  // Started by a locker (the daemon's options): standard output goes to the locker's log, so
  // the model's progress lines are left out there.
  bool quiet = false;
  // The run draws into an X window it was given (--root, --window-id, /p): X11 whatever the
  // session, since the host is an X11 program.
  bool xWindow = false;
  DisplayServer server = DisplayServer::Either;
  // --background: a Wayland wallpaper that input never ends.
  bool background = false;
  // The controls the options set (defaults without them), and one line for standard error
  // for each value that was out of range and clamped.
  DisplayControls controls;
  std::vector<std::string> notes;
  // For WatchIdle and IdleAutostart: the idle time in seconds (0: --idle-autostart off), and
  // the saver options the saver is started with, in their checked and clamped form.
  unsigned idleSeconds = 0;
  std::vector<std::string> saverArguments;
  // For Refuse: one line that names what was wrong, with what the user wrote as ShownText
  // shows it.
  std::string problem;
};

// The arguments after the program name, and the value of XSCREENSAVER_WINDOW (null when unset).
HackCommand ParseHackCommand(const std::vector<std::string>& arguments, const char* xscreensaverWindow);

// The text of --help: every option and every switch.
extern const char* const kHackUsage;

// The single-instance guard of the Linux build: a saver drawn into a window guards that
// window (on that display) only, so the copies a daemon starts for each monitor, and its
// settings preview, never stop each other; the full-screen run ("/s" or no switch) has one
// guard per X server.
std::string HostGuardName(const char* display, NativeWindow host);
bool CheckSingleInstancePerHost(const LaunchOptions& options);
