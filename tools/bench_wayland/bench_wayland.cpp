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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "probed_saver.h"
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
  bench::ProbedSaver saver(options.probe, {options.saver, "/s", flag});
  if (!saver.ready()) {
    run.problem = saver.problem();
    return run;
  }
  sleepMs(1000);  // past the first frames
  const double t0 = nowMs();
  const unsigned long long swaps0 = saver.swaps();
  const double saver0 = cpuMs(saver.pid());
  const double server0 = cpuMs(server);
  sleepMs(options.seconds * 1000);
  const double t1 = nowMs();
  const double saverCpu = cpuMs(saver.pid()) - saver0;
  const double serverCpu = cpuMs(server) - server0;
  const unsigned long long frames = saver.swaps() - swaps0;
  if (frames == 0) {
    run.problem = "no frame in the measured stretch";
    return run;
  }
  run.ok = true;
  run.saverMsPerFrame = saverCpu / static_cast<double>(frames);
  run.serverMsPerFrame = serverCpu / static_cast<double>(frames);
  run.fps = static_cast<double>(frames) * 1000.0 / (t1 - t0);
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
