// The per-user guard: a lock (flock) on a file in the user's runtime folder. The kernel drops
// the lock with the process, crashed or killed, so a leftover file holds nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/instance_guard_linux.h"

namespace platform {
namespace {

// The name as a file name: letters, digits, '-' and '.' kept, anything else '_'; a long one
// shortened with a digest of the whole (FNV-1a, the same in every build).
std::string fileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    out += plain ? c : '_';
  }
  if (out.size() > 160) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char digest[20];
    std::snprintf(digest, sizeof digest, "#%016llx", static_cast<unsigned long long>(hash));
    out = out.substr(0, 140) + digest;
  }
  return "lumivane-" + out + ".lock";
}

// A folder of this user's that nobody else may write to, so that nobody else can make or hold
// the lock file first: stat of PATH (NO_LINK: the name itself, not where a link points).
bool usable(const std::string& path, bool noLink) {
  struct stat info {};
  const int r = noLink ? lstat(path.c_str(), &info) : stat(path.c_str(), &info);
  return r == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// XDG_RUNTIME_DIR where it is private; else a folder of the user's own in the temporary folder,
// made when missing. Empty when neither is this user's alone (another user made that folder).
std::string privateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/' && usable(runtime, false)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  const std::string own = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/lumivane-" +
                          std::to_string(geteuid());
  mkdir(own.c_str(), 0700);  // an existing one is checked below, whoever made it
  return usable(own, true) ? own : "";
}

}  // namespace

bool AcquireUserInstanceGuard(const char* name) {
  const std::string folder = privateFolder();
  // Nowhere that only this user reaches: unguarded, rather than stopped by another user.
  if (folder.empty()) return true;
  const std::string path = folder + "/" + fileName(name);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // like a failed CreateEvent: go on unguarded
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return !held;
  }
  return true;  // the descriptor, and its lock, stay until the process ends
}

}  // namespace platform
