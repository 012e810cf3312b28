#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/linux/process_linux.h"
#include "platform/platform.h"
#include "shell/controls.h"
#include "shell/launch.h"
#include "shell/linux/hack_options.h"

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
    case HackCommand::Run:
      break;
  }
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
  return LumivaneMain(nullptr, command.commandLine.c_str(), 1, handlers);
}
