#include "platform/linux/watcher_beat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

int gBeatFd = -1;
long long gLastBeatMs = -1000000;
constexpr long long kBeatEveryMs = 250;

long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

bool OpenWatcherBeat() {
  const char* text = std::getenv(kWatcherBeatVariable);
  if (text == nullptr) return false;
  const std::string value = text;
  unsetenv(kWatcherBeatVariable);
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || fd < 3 || fd > 1 << 20) return false;
  struct stat info {};
  if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISFIFO(info.st_mode)) return false;
  const int flags = fcntl(static_cast<int>(fd), F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) != O_WRONLY) return false;
  // A watcher that stops reading must never hold up a frame.
  fcntl(static_cast<int>(fd), F_SETFL, flags | O_NONBLOCK);
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  gBeatFd = static_cast<int>(fd);
  return true;
}

void BeatToWatcher() {
  if (gBeatFd < 0) return;
  const long long now = nowMs();
  if (now - gLastBeatMs < kBeatEveryMs) return;
  gLastBeatMs = now;
  const char beat = '.';
  // EAGAIN (the watcher is behind) changes nothing; EPIPE (it is gone; SIGPIPE is caught) ends the beat.
  if (write(gBeatFd, &beat, 1) < 0 && errno == EPIPE) {
    close(gBeatFd);
    gBeatFd = -1;
  }
}

}  // namespace platform
