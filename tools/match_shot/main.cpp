// lumivane-match-shot SHOT.png [--max-time SECONDS] [--max-share FRACTION] [--region X Y W H]
//                     [--drawn-at W H]
// A running saver's clock is unknown from outside, so the time is searched: the streaks over
// one 2 pi period (coarse steps over a sample of pixels, then finer steps near the best), then
// the repeat of that time up to --max-time whose tint fits. Prints the time, the largest
// per-channel difference, the share of channels off by more than 2 and how far each channel's
// level is from the formula's. Exits 0 when that share is at most --max-share (default 0.002)
// and every level is within 0.1 %, 1 otherwise, 2 on errors.
// --region compares only that rectangle (top-left origin) of the whole-window picture.
// --drawn-at: the picture was drawn at W x H and stretched over the window pixel by pixel
// (each window pixel shows the drawn pixel under its centre), as the scale control does.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/effect_reference.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
};

bool readPng(const char* path, Image* image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return false;
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

struct Region {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Size {
  int width = 0, height = 0;  // 0: the picture's own
};

struct Score {
  double time;
  int largest;
  double share;         // of compared channels off by more than 2
  double meanDistance;  // smooth in time, so the search follows it
  double level[3];      // each channel's level against the formula's, less 1 (least squares)
};

// Which channels a comparison weighs. The streaks, green and blue repeat every 2 pi seconds;
// red's tint runs on 0.8 times the clock, which sets apart the five repeats in 10 pi seconds.
constexpr bool kAll[3] = {true, true, true};
constexpr bool kRepeating[3] = {false, true, true};

Score compare(const Image& image, const Region& region, const Size& drawn, double time, int step,
              const bool (&weighed)[3] = kAll) {
  int largest = 0;
  std::size_t beyond = 0, compared = 0, weighedCount = 0;
  double total = 0, offTimesExpected[3] = {}, expectedSquared[3] = {};
  for (int y = region.y; y < region.y + region.height; y += step) {
    for (int x = region.x; x < region.x + region.width; x += step) {
      const int glY = image.height - 1 - y;  // the formula counts rows from the bottom
      const int drawnX = static_cast<int>((x + 0.5) * drawn.width / image.width);
      const int drawnY = static_cast<int>((glY + 0.5) * drawn.height / image.height);
      const auto colour = effect::referenceColour(drawnX, drawnY, drawn.width, drawn.height, time);
      for (int c = 0; c < 3; ++c) {
        const int expected = static_cast<int>(std::lround(colour[c] * 255.0));
        const int actual = image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c];
        const int difference = std::abs(expected - actual);
        largest = std::max(largest, difference);
        if (difference > 2) ++beyond;
        ++compared;
        if (weighed[c]) {
          total += std::fabs(colour[c] * 255.0 - actual);
          ++weighedCount;
        }
        // A clamped channel says nothing of its level.
        if (colour[c] > 0.0 && colour[c] < 1.0) {
          offTimesExpected[c] += (actual - colour[c] * 255.0) * colour[c] * 255.0;
          expectedSquared[c] += colour[c] * 255.0 * colour[c] * 255.0;
        }
      }
    }
  }
  const double n = compared ? double(compared) : 1.0;
  Score score{time, largest, double(beyond) / n, total / (weighedCount ? double(weighedCount) : 1.0), {}};
  for (int c = 0; c < 3; ++c) score.level[c] = expectedSquared[c] > 0 ? offTimesExpected[c] / expectedSquared[c] : 0.0;
  return score;
}

Score search(const Image& image, const Region& region, const Size& drawn, double from, double to, double stepSeconds,
             int pixelStep, const bool (&weighed)[3] = kAll) {
  Score best{from, 256, 2.0, 1e30, {}};
  for (double t = from; t <= to; t += stepSeconds) {
    const Score s = compare(image, region, drawn, t, pixelStep, weighed);
    if (s.meanDistance < best.meanDistance) best = s;
  }
  return best;
}

double worstLevel(const Score& s) {
  return std::max({std::fabs(s.level[0]), std::fabs(s.level[1]), std::fabs(s.level[2])});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: lumivane-match-shot SHOT.png [--max-time SECONDS] [--max-share FRACTION] [--region X Y W H]"
                 " [--drawn-at W H]\n");
    return 2;
  }
  // sin(T) and cos(0.8 T) repeat together every 10 pi seconds: so does the whole picture.
  double maxTime = 31.4159266, maxShare = 0.002;
  // A right frame's levels are within 0.01 % (8-bit rounding averages out); a near-repeat's
  // red is off by 0.4 % or more, but for the rare times whose repeat has all but the same tint.
  const double maxLevel = 0.001;
  Region region;
  bool haveRegion = false;
  Size drawn;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const double value = std::atof(argv[i + 1]);
    if (flag == "--region" && i + 4 < argc) {
      region = {std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]), std::atoi(argv[i + 4])};
      haveRegion = true;
      i += 3;
    } else if (flag == "--drawn-at" && i + 2 < argc) {
      drawn = {std::atoi(argv[i + 1]), std::atoi(argv[i + 2])};
      if (drawn.width < 1 || drawn.height < 1) {
        std::fprintf(stderr, "lumivane-match-shot: bad size for --drawn-at\n");
        return 2;
      }
      i += 1;
    } else if (flag == "--max-time" && value > 0 && value < 1e5) {
      maxTime = value;
    } else if (flag == "--max-share" && value >= 0 && value <= 1) {
      maxShare = value;
    } else {
      std::fprintf(stderr, "lumivane-match-shot: bad argument %s\n", argv[i]);
      return 2;
    }
  }
  Image image;
  if (!readPng(argv[1], &image) || image.width < 8 || image.height < 8) {
    std::fprintf(stderr, "lumivane-match-shot: cannot read %s as a picture\n", argv[1]);
    return 2;
  }
  if (!haveRegion) region = {0, 0, image.width, image.height};
  if (drawn.width == 0) drawn = {image.width, image.height};
  if (region.x < 0 || region.y < 0 || region.width < 8 || region.height < 8 || region.x + region.width > image.width ||
      region.y + region.height > image.height) {
    std::fprintf(stderr, "lumivane-match-shot: the region lies outside the picture\n");
    return 2;
  }
  // The streaks first, over one 2 pi period of green and blue: coarse steps over a sample of
  // pixels, then finer steps near the best. Then, of the repeats of that time in the range,
  // the one whose red level fits: near-repeats differ in tint alone, by as little as a step
  // on the brightest pixels, so a search over the whole range can settle on one of them.
  const int coarseStep = std::max(1, std::min(region.width, region.height) / 48);
  const int fineStep = std::max(1, coarseStep / 2);
  const double period = 2 * 3.14159265358979323846;
  // The period folds on itself: near its ends the search may step below 0, into the last repeat.
  Score best = search(image, region, drawn, 0.0, std::min(maxTime, period), 0.02, coarseStep, kRepeating);
  best = search(image, region, drawn, best.time - 0.03, best.time + 0.03, 0.002, fineStep, kRepeating);
  best = search(image, region, drawn, best.time - 0.003, best.time + 0.003, 0.0002, fineStep, kRepeating);
  const double phase = best.time - period * std::floor(best.time / period);
  double time = phase;
  double bestRedLevel = 1e30;
  for (double t = phase - period; t <= maxTime + 0.003; t += period) {
    if (t < -0.003) continue;
    const double redLevel = std::fabs(compare(image, region, drawn, t, fineStep).level[0]);
    if (redLevel < bestRedLevel) bestRedLevel = redLevel, time = t;
  }
  best = search(image, region, drawn, std::max(0.0, time - 0.0004), time + 0.0004, 0.0002, 1);
  const bool matches = best.share <= maxShare && worstLevel(best) <= maxLevel;
  std::printf(
      "%s: %dx%d (region %dx%d at %d,%d) best time %.4f s, largest channel difference %d, %.4f%% of channels beyond 2,"
      " levels off by %.3f%% at most\n",
      argv[1], image.width, image.height, region.width, region.height, region.x, region.y, best.time, best.largest,
      100.0 * best.share, 100.0 * worstLevel(best));
  return matches ? 0 : 1;
}
