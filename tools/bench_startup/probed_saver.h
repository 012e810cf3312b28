// The saver started with the swap probe preloaded and a shared record of its own, for the
// benchmarks that watch it from outside. Linux only.
#pragma once

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "probe_record.h"
#include "process_stats.h"

namespace bench {

class ProbedSaver {
 public:
  // Starts ARGS (ARGS[0] the program) and waits up to 30 s for its first frame.
  ProbedSaver(const std::string& probe, const std::vector<std::string>& args) {
    char path[] = "/tmp/lumivane-probe-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
      problem_ = "no probe file";
      return;
    }
    path_ = path;
    void* map = MAP_FAILED;
    if (ftruncate(fd, sizeof(ProbeRecord)) == 0) {
      map = mmap(nullptr, sizeof(ProbeRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (map == MAP_FAILED) {
      problem_ = "no probe record";
      return;
    }
    record_ = static_cast<ProbeRecord*>(map);
    const double start = nowMs();
    if (spawnWithProbe(probe, path_, args, &pid_) != 0) {
      pid_ = 0;
      problem_ = "cannot start " + args.front();
      return;
    }
    while (record_->firstSwapNs == 0 && nowMs() - start < 30000) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        problem_ = "it ended before its first frame";
        return;
      }
      sleepMs(1);
    }
    if (record_->firstSwapNs == 0) problem_ = "no first frame within 30 s";
  }
  ProbedSaver(const ProbedSaver&) = delete;
  ProbedSaver& operator=(const ProbedSaver&) = delete;
  ~ProbedSaver() {
    if (pid_ != 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (record_ != nullptr) munmap(record_, sizeof(ProbeRecord));
    if (!path_.empty()) unlink(path_.c_str());
  }

  // Running, with its first frame out.
  bool ready() const { return problem_.empty(); }
  // Why not, when not ready.
  const std::string& problem() const { return problem_; }
  pid_t pid() const { return pid_; }
  unsigned long long swaps() const { return record_->swaps; }
  const ProbeRecord& record() const { return *record_; }

 private:
  std::string path_;
  ProbeRecord* record_ = nullptr;
  pid_t pid_ = 0;
  std::string problem_;
};

}  // namespace bench
