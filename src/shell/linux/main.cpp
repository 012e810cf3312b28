#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/linux/process_linux.h"
#include "platform/linux/watcher_beat.h"
#include "platform/platform.h"
#include "shell/controls.h"
#include "shell/launch.h"
#include "shell/linux/hack_options.h"
#include "session/linux/idle/autostart.h"
#include "session/linux/idle/idle_watcher.h"
#include "shell/linux/wayland/wayland_saver.h"

int main(int argc, char** argv) {
  platform::KeepStandardStreamsOpen();
  platform::InstallStopHandlers();
  const HackCommand command =
      ParseHackCommand(std::vector<std::string>(argv + 1, argv + argc), std::getenv("XSCREENSAVER_WINDOW"));
  switch (command.action) {
    case HackCommand::ShowHelp:
      std::fputs(kHackUsage, stdout);
      return 0;
    case HackCommand::ShowVersion:
      std::printf("lumivane %s\n", LUMIVANE_VERSION);
      return 0;
    case HackCommand::Refuse:
      std::fprintf(stderr, "lumivane: %s; see --help\n", command.problem.c_str());
      return 0;
    case HackCommand::WatchIdle:
    case HackCommand::IdleAutostart:
      for (const std::string& note : command.notes) std::fprintf(stderr, "lumivane: %s\n", note.c_str());
      return command.action == HackCommand::WatchIdle ? RunIdleWatcher(command.idleSeconds, command.saverArguments)
                                                      : SetIdleAutostart(command.idleSeconds, command.saverArguments);
    case HackCommand::Run:
      break;
  }
  // A saver the idle watcher started (it hands it the pipe for its frames): the watcher alone
  // reports the loss of the X server they share.
  if (platform::OpenWatcherBeat()) platform::SetLostDisplayLine(nullptr);
  for (const std::string& note : command.notes) std::fprintf(stderr, "lumivane: %s\n", note.c_str());
  gDisplayControls = command.controls;
  // The model's progress lines, the run's only output on standard output, would fill the log.
  if (command.quiet) std::cout.setstate(std::ios_base::badbit);
  if (command.hosted) {
    const NativeWindow host = command.host;
    platform::SetStartupFailureWait([host] {
      while (platform::IsWindowEnabled(host)) platform::SleepMilliseconds(200);
    });
  }
  LaunchHandlers handlers;
  handlers.checkSingleInstance = CheckSingleInstancePerHost;
  // The full-screen run goes to the Wayland session where its compositor can put a surface
  // over every output; a window given by an X11 host stays on X11.
  const LaunchOptions parsed = ParseCommandLine(command.commandLine.c_str());
  const LaunchMode mode = parsed.mode;
  if (!command.xWindow && (mode == Screensaver || mode == Default) && command.server != DisplayServer::X11) {
    const WaylandProbe probe = ProbeWayland();
    if (probe.usable()) {
      PrepareWaylandRun(probe, command.background ? WaylandLayer::Background : WaylandLayer::Overlay);
      handlers.runSaver = RunWaylandSaver;
      handlers.checkSingleInstance = CheckSingleInstancePerWaylandSession;
    } else if (command.server == DisplayServer::Wayland) {
      std::fprintf(stderr, "lumivane: option '%s': %s\n", command.background ? "--background" : "--wayland",
                   probe.why.c_str());
      return 0;
    } else if (probe.named) {
      std::fprintf(stderr, "lumivane: %s: drawing through X11\n", probe.why.c_str());
    }
  }
  // The entry point guards only the no-switch run, as on Windows. Here "/s" is what key
  // bindings and idle daemons start, often more than once (a held key repeats): a second
  // full-screen saver on one display would take the first one's windows for a locker's.
  if (mode == Screensaver && !command.xWindow && !handlers.checkSingleInstance(parsed)) return 0;
  return LumivaneMain(nullptr, command.commandLine.c_str(), 1, handlers);
}
