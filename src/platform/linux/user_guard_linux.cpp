// The single-instance guards: a lock (flock) on a file in a folder of the user's own, which no
// other user can make, hold or even open. The kernel drops the lock with the process, crashed
// or killed, so a leftover file holds nothing.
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
#include "platform/platform.h"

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

// XDG_RUNTIME_DIR where it is private (*RUNTIME then true); else a folder of the user's own in
// the temporary folder, made when missing. Empty when neither is this user's alone (another
// user made that folder).
std::string privateFolder(bool* runtime = nullptr) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  const bool inRuntime = dir != nullptr && *dir == '/' && usable(dir, false);
  if (runtime != nullptr) *runtime = inRuntime;
  if (inRuntime) return dir;
  const char* tmp = std::getenv("TMPDIR");
  const std::string own = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/lumivane-" +
                          std::to_string(geteuid());
  mkdir(own.c_str(), 0700);  // an existing one is checked below, whoever made it
  return usable(own, true) ? own : "";
}

// Holds NAME's lock in FOLDER; true also where it cannot be held at all.
bool holdLock(const std::string& folder, const std::string& name) {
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

}  // namespace

bool AcquireUserInstanceGuard(const char* name) { return holdLock(privateFolder(), name); }

bool AcquireInstanceGuard(const char* name) {
  // Scoped by the runtime folder, so that each session, and each test run with a folder of its
  // own, has its own guards: the lock file lives in that folder, or, where it is not the user's
  // alone, carries the folder's name in the temporary one.
  bool inRuntime = false;
  const std::string folder = privateFolder(&inRuntime);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool named = !inRuntime && runtime != nullptr && *runtime != '\0';
  return holdLock(folder, named ? std::string(runtime) + ":" + name : std::string(name));
}

}  // namespace platform
