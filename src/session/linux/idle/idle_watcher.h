// lumivane --idle SECONDS: the session's idle watcher. It starts the saver (this program with
// /s and the saver options) as a child process after SECONDS without input, unless a client
// holds an inhibit, and waits for the next idle period once that run has ended.
#pragma once

#include <string>
#include <vector>

// Runs until the session's display server goes (returns 0) or a stop signal comes (ends the
// saver and then this process by that signal).
int RunIdleWatcher(unsigned seconds, const std::vector<std::string>& saverArguments);
