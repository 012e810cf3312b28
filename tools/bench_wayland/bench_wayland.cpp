// bench_wayland: what drawing on Wayland costs against X11, seen from outside. Starts the saver
// full screen with the swap probe preloaded, in alternating rounds: "--x11" on DISPLAY and
// "--wayland" on WAYLAND_DISPLAY. Each run counts the frames (buffer swaps) and the processor
// time of the saver and of its display server over a stretch that starts a second after the
// first frame, and prints, as medians over the rounds, processor time per frame (saver, server,
// both) and the ratio of Wayland's to X11's. --only wayland measures the Wayland side alone
// (for the frame rate on an output of another refresh rate).
//
//   tools/bench_wayland/bench_wayland.sh starts Xvfb and a headless sway and runs this:
//   bench_wayland --x-server PID --compositor PID [--rounds N] [--seconds S] [--only wayland]
//                 [--saver PATH] [--probe PATH]
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "probe_record.h"
#include "process_stats.h"

namespace {

using bench::cpuMs;
using bench::median;
using bench::nowMs;
using bench::sleepMs;

struct Options {
  int rounds = 5;
  double seconds = 4;
  bool waylandOnly = false;
  pid_t xServer = 0;
  pid_t compositor = 0;
  std::string saver = LV_DEFAULT_SAVER;
  std::string probe = LV_DEFAULT_PROBE;
};

struct Run {
  bool ok = false;
  std::string problem;
  double saverMsPerFrame = 0;
  double serverMsPerFrame = 0;
  double fps = 0;
};

Run measure(const Options& options, const std::string& flag, pid_t server) {
  Run run;
  char path[] = "/tmp/lumivane-probe-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    run.problem = "no probe file";
    return run;
  }
  void* map = MAP_FAILED;
  if (ftruncate(fd, sizeof(ProbeRecord)) == 0) {
    map = mmap(nullptr, sizeof(ProbeRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  close(fd);
  if (map == MAP_FAILED) {
    unlink(path);
    run.problem = "no probe record";
    return run;
  }
  auto* record = static_cast<ProbeRecord*>(map);
  pid_t pid = 0;
  const double start = nowMs();
  if (bench::spawnWithProbe(options.probe, path, {options.saver, "/s", flag}, &pid) != 0) {
    run.problem = "cannot start " + options.saver;
  } else {
    while (record->firstSwapNs == 0 && nowMs() - start < 30000) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = 0;
        break;
      }
      sleepMs(1);
    }
    if (pid == 0) run.problem = "it ended before its first frame";
    if (pid != 0 && record->firstSwapNs == 0) run.problem = "no first frame within 30 s";
    if (pid != 0 && record->firstSwapNs != 0) {
      sleepMs(1000);  // past the first frames
      const double t0 = nowMs();
      const unsigned long long swaps0 = record->swaps;
      const double saver0 = cpuMs(pid);
      const double server0 = cpuMs(server);
      sleepMs(options.seconds * 1000);
      const double t1 = nowMs();
      const double saver = cpuMs(pid) - saver0;
      const double serverCpu = cpuMs(server) - server0;
      const unsigned long long frames = record->swaps - swaps0;
      if (frames == 0) run.problem = "no frame in the measured stretch";
      if (frames > 0) {
        run.ok = true;
        run.saverMsPerFrame = saver / static_cast<double>(frames);
        run.serverMsPerFrame = serverCpu / static_cast<double>(frames);
        run.fps = static_cast<double>(frames) * 1000.0 / (t1 - t0);
      }
    }
    if (pid != 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  munmap(map, sizeof(ProbeRecord));
  unlink(path);
  return run;
}

int usage() {
  std::fprintf(stderr,
               "usage: bench_wayland --x-server PID --compositor PID [--rounds N] [--seconds S] [--only wayland]"
               " [--saver PATH] [--probe PATH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (a == "--rounds") {
      options.rounds = std::max(1, std::atoi(value.c_str()));
    } else if (a == "--seconds") {
      options.seconds = std::max(0.5, std::atof(value.c_str()));
    } else if (a == "--x-server") {
      options.xServer = static_cast<pid_t>(std::atoi(value.c_str()));
    } else if (a == "--compositor") {
      options.compositor = static_cast<pid_t>(std::atoi(value.c_str()));
    } else if (a == "--only" && value == "wayland") {
      options.waylandOnly = true;
    } else if (a == "--saver") {
      options.saver = value;
    } else if (a == "--probe") {
      options.probe = value;
    } else {
      return usage();
    }
  }
  if (options.compositor <= 0 || (!options.waylandOnly && options.xServer <= 0)) return usage();

  struct Variant {
    const char* label;
    const char* flag;
    pid_t server;
    std::vector<double> saver, server_, total, fps, ratio;
  };
  std::vector<Variant> variants;
  if (!options.waylandOnly) variants.push_back({"X11 (Xvfb)", "--x11", options.xServer, {}, {}, {}, {}, {}});
  variants.push_back({"Wayland (sway)", "--wayland", options.compositor, {}, {}, {}, {}, {}});
  for (int round = 0; round < options.rounds; ++round) {
    // The order turns each round, so a load from elsewhere does not always fall on one side.
    std::vector<Run> runs(variants.size());
    for (std::size_t k = 0; k < variants.size(); ++k) {
      const std::size_t v = (k + static_cast<std::size_t>(round)) % variants.size();
      runs[v] = measure(options, variants[v].flag, variants[v].server);
      if (!runs[v].ok) {
        std::fprintf(stderr, "bench_wayland: '%s': %s\n", variants[v].label, runs[v].problem.c_str());
        return 1;
      }
    }
    for (std::size_t v = 0; v < variants.size(); ++v) {
      variants[v].saver.push_back(runs[v].saverMsPerFrame);
      variants[v].server_.push_back(runs[v].serverMsPerFrame);
      variants[v].total.push_back(runs[v].saverMsPerFrame + runs[v].serverMsPerFrame);
      variants[v].fps.push_back(runs[v].fps);
      variants[v].ratio.push_back((runs[v].saverMsPerFrame + runs[v].serverMsPerFrame) /
                                  (runs[0].saverMsPerFrame + runs[0].serverMsPerFrame));
    }
    std::fprintf(stderr, "round %d of %d done\n", round + 1, options.rounds);
  }
  std::printf("processor time per frame, full screen, medians of %d rounds of %.1f s:\n", options.rounds,
              options.seconds);
  for (const Variant& v : variants) {
    std::printf("  %-16s saver %6.2f + server %5.2f = %6.2f ms/frame  %6.1f fps", v.label, median(v.saver),
                median(v.server_), median(v.total), median(v.fps));
    if (!options.waylandOnly) std::printf("  %.3fx X11", median(v.ratio));
    std::printf("\n");
  }
  if (!options.waylandOnly) std::printf("ratio Wayland / X11, per frame: %.3f\n", median(variants[1].ratio));
  return 0;
}
