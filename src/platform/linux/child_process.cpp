#include "platform/linux/child_process.h"

#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&set, signal);
  return set;
}

void sleepMilliseconds(long milliseconds) {
  timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

int OpenSignalWatch() {
  const sigset_t set = watchedSignals();
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
  return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalsSeen ReadSignals(int fd) {
  SignalsSeen seen;
  signalfd_siginfo info;
  while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    const int signal = static_cast<int>(info.ssi_signo);
    if (signal == SIGCHLD) {
      seen.child = true;
    } else if (seen.stop == 0) {
      seen.stop = signal;
    }
  }
  return seen;
}

pid_t StartChild(const std::string& program, const std::vector<std::string>& arguments, bool quiet, int inherit,
                 const char* inheritVariable) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Made before the fork: the child of a threaded parent may only call async-signal-safe functions.
  std::vector<std::string> environment;
  std::vector<char*> envp;
  if (inherit >= 0 && inheritVariable != nullptr) {
    const std::string prefix = std::string(inheritVariable) + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) environment.emplace_back(*entry);
    }
    environment.push_back(prefix + std::to_string(inherit));
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;  // the parent, or -1
  // The child: the signals back as a new program expects them, then tied to the parent's life.
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGPIPE}) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (quiet) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0 && null != STDOUT_FILENO) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(0);  // the parent died before the line above
  if (!envp.empty()) {
    fcntl(inherit, F_SETFD, 0);  // kept across the exec
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  execv(program.c_str(), argv.data());
  _exit(127);
}

bool ReapChild(pid_t pid, unsigned waitMilliseconds, ChildEnd* end) {
  long waited = 0;
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid && (WIFEXITED(status) || WIFSIGNALED(status))) {
      end->bySignal = WIFSIGNALED(status);
      end->value = end->bySignal ? WTERMSIG(status) : WEXITSTATUS(status);
      return true;
    }
    if (got < 0 && errno != EINTR) {  // not our child (any more): nothing left to wait for
      *end = ChildEnd{};
      return true;
    }
    if (waited >= static_cast<long>(waitMilliseconds)) return false;
    sleepMilliseconds(10);
    waited += 10;
  }
}

ChildEnd StopChild(pid_t pid, int signal, unsigned waitMilliseconds) {
  ChildEnd end;
  kill(pid, signal);
  if (ReapChild(pid, waitMilliseconds, &end)) return end;
  kill(pid, SIGKILL);
  ReapChild(pid, UINT_MAX, &end);
  return end;
}

void DieBySignal(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);  // stays pending while blocked: unblocking delivers it
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);  // not reached: the default action of the three ends the process
}

std::string OwnExecutable() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "/proc/self/exe";
  const std::string own(path, static_cast<std::size_t>(length));
  // Gone or replaced (a package upgraded under a running watcher): the file still open.
  return access(own.c_str(), X_OK) == 0 ? own : "/proc/self/exe";
}

}  // namespace platform

namespace platform {

bool WriteFileReplacing(const std::string& path, const std::string& text) {
  // Each missing folder on the way, from the top.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // A file of our own making: never through a link, nor into a file someone placed there
  // (its target would be overwritten, and the link renamed into place). What is there is
  // removed (a link itself, not its target) and the file made afresh.
  const std::string temporary = path + ".new";
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(temporary.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0) fd = open(temporary.c_str(), flags, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int error = errno;
      close(fd);
      unlink(temporary.c_str());
      errno = error;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace platform
