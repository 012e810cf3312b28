// How every watcher of a running saver ends it: one line that says why, then exit 0 from
// whichever thread saw the sign (the grabs and surfaces go with the process).
#pragma once

#include <string>

#include "platform/linux/process_linux.h"

namespace session {

[[noreturn]] inline void StepAside(const char* why) {
  platform::EndNowWithLine((std::string("lumivane: ") + why + ": the saver steps aside\n").c_str());
}

}  // namespace session
