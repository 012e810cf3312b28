// bench_controls: what the display controls cost, seen from outside. Starts the saver full
// screen ("/s") on the current display with the swap probe preloaded, in alternating rounds:
// without options (the baseline), with "--scale 0.5" and with "--fps". Each run counts the
// frames (buffer swaps) and the processor time of all the saver's threads over a stretch that
// starts a second after the first frame, and prints, as medians over the rounds, processor
// time per frame and its ratio to the baseline's of the same round.
//
//   xvfb-run -s "-screen 0 1280x720x24" build/linux/tools/bench_controls/bench_controls
//       [--rounds N] [--seconds S] [--saver PATH] [--probe PATH]
#include <algorithm>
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
  std::string saver = LV_DEFAULT_SAVER;
  std::string probe = LV_DEFAULT_PROBE;
};

struct Run {
  bool ok = false;
  std::string problem;  // why not, when not ok
  double cpuPerFrameMs = 0;
  double fps = 0;
  double cpuPercent = 0;
};

Run measure(const Options& options, const std::vector<std::string>& extra) {
  Run run;
  std::vector<std::string> args = {options.saver, "/s"};
  args.insert(args.end(), extra.begin(), extra.end());
  bench::ProbedSaver saver(options.probe, args);
  if (!saver.ready()) {
    run.problem = saver.problem();
    return run;
  }
  sleepMs(1000);  // past the first frames and the readout's first second
  const double t0 = nowMs();
  const unsigned long long swaps0 = saver.swaps();
  const double cpu0 = cpuMs(saver.pid());
  sleepMs(options.seconds * 1000);
  const double t1 = nowMs();
  const double cpu = cpuMs(saver.pid()) - cpu0;
  const unsigned long long frames = saver.swaps() - swaps0;
  if (frames == 0) {
    run.problem = "no frame in the measured stretch";
    return run;
  }
  run.ok = true;
  run.cpuPerFrameMs = cpu / static_cast<double>(frames);
  run.fps = static_cast<double>(frames) * 1000.0 / (t1 - t0);
  run.cpuPercent = cpu * 100.0 / (t1 - t0);
  return run;
}

int usage() {
  std::fprintf(stderr, "usage: bench_controls [--rounds N] [--seconds S] [--saver PATH] [--probe PATH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    if (a == "--rounds") {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--seconds") {
      options.seconds = std::max(0.5, std::atof(argv[++i]));
    } else if (a == "--saver") {
      options.saver = argv[++i];
    } else if (a == "--probe") {
      options.probe = argv[++i];
    } else {
      return usage();
    }
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "bench_controls: no DISPLAY (run it under xvfb-run -s \"-screen 0 1280x720x24\")\n");
    return 2;
  }

  struct Variant {
    const char* label;
    std::vector<std::string> args;
    std::vector<double> cpuPerFrame, fps, cpuPercent, ratio;
  };
  std::vector<Variant> variants = {{"lumivane /s", {}, {}, {}, {}, {}},
                                   {"lumivane /s --scale 0.5", {"--scale", "0.5"}, {}, {}, {}, {}},
                                   {"lumivane /s --fps", {"--fps"}, {}, {}, {}, {}}};
  for (int round = 0; round < options.rounds; ++round) {
    // The order turns each round, so a load from elsewhere does not always fall on one variant.
    std::vector<Run> runs(variants.size());
    for (std::size_t k = 0; k < variants.size(); ++k) {
      const std::size_t v = (k + static_cast<std::size_t>(round)) % variants.size();
      runs[v] = measure(options, variants[v].args);
      if (!runs[v].ok) {
        std::fprintf(stderr, "bench_controls: '%s': %s\n", variants[v].label, runs[v].problem.c_str());
        return 1;
      }
    }
    for (std::size_t v = 0; v < variants.size(); ++v) {
      variants[v].cpuPerFrame.push_back(runs[v].cpuPerFrameMs);
      variants[v].fps.push_back(runs[v].fps);
      variants[v].cpuPercent.push_back(runs[v].cpuPercent);
      variants[v].ratio.push_back(runs[v].cpuPerFrameMs / runs[0].cpuPerFrameMs);
    }
    std::fprintf(stderr, "round %d of %d done\n", round + 1, options.rounds);
  }

  std::printf("processor time per frame, full screen, medians of %d rounds of %.1f s:\n", options.rounds,
              options.seconds);
  for (const Variant& v : variants) {
    std::printf("  %-26s %7.2f ms/frame  %6.1f fps  %6.1f%% CPU  %.3fx the baseline\n", v.label, median(v.cpuPerFrame),
                median(v.fps), median(v.cpuPercent), median(v.ratio));
  }
  std::printf("ratio --scale 0.5 / baseline: %.3f\n", median(variants[1].ratio));
  std::printf("ratio --fps / baseline: %.3f (%+.1f%%)\n", median(variants[2].ratio),
              (median(variants[2].ratio) - 1.0) * 100.0);
  return 0;
}
