// The idle watcher's process calls: its stop signals and its child's end as one descriptor
// to wait on, the saver started as a child process, and ending by a signal.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Blocks SIGTERM, SIGINT, SIGHUP and SIGCHLD and returns a descriptor that becomes readable
// when one of them arrives (-1 when the system refuses one). Children started by StartChild
// get the usual mask and handlers back.
int OpenSignalWatch();

struct SignalsSeen {
  int stop = 0;        // the first of SIGTERM, SIGINT, SIGHUP that came, or 0
  bool child = false;  // a child ended (or stopped)
};
// Everything pending on the descriptor, without waiting.
SignalsSeen ReadSignals(int fd);

// Starts PROGRAM with ARGUMENTS (argv[0] included) as a child, with the same environment and
// standard error, and standard output on /dev/null when QUIET. The child gets SIGTERM when
// this process dies, so a watcher killed outright leaves no saver behind. INHERIT, when not
// -1, is a descriptor the child keeps across its exec, named in the environment variable
// INHERIT_VARIABLE. -1 when it could not be started.
pid_t StartChild(const std::string& program, const std::vector<std::string>& arguments, bool quiet,
                 int inherit = -1, const char* inheritVariable = nullptr);

struct ChildEnd {
  bool bySignal = false;
  int value = 0;  // the exit code, or the signal
};
// True (and how) when the child has ended and is reaped; false while it runs. WAIT_MS is how
// long to wait for it: 0 only looks.
bool ReapChild(pid_t pid, unsigned waitMilliseconds, ChildEnd* end);

// Sends SIGNAL and reaps the child, giving it WAIT_MS to end before SIGKILL.
ChildEnd StopChild(pid_t pid, int signal, unsigned waitMilliseconds);

// Ends this process by SIGNAL (its default action), as a sender of SIGTERM expects.
[[noreturn]] void DieBySignal(int signal);

// This program's own path, to start itself again ("/proc/self/exe" when it cannot be read or
// is no longer there).
std::string OwnExecutable();

}  // namespace platform

namespace platform {

// Writes TEXT to PATH through a file beside it (PATH.new, made afresh, never through a link)
// renamed over it, making missing parent folders (mode 0700 for new ones, as ~/.config).
// False with errno set on failure.
bool WriteFileReplacing(const std::string& path, const std::string& text);
// False with errno set (ENOENT when there was none).
bool RemoveFile(const std::string& path);

}  // namespace platform
