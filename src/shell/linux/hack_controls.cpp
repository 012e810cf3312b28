#include "shell/linux/hack_controls.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Digits, a sign, a point and an exponent only: strtod would also take "nan", "inf" and hex.
bool readNumber(const std::string& text, double* out) {
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  *out = value;  // out of a double's range reads as +-HUGE_VAL or 0, and is clamped below
  return !std::isnan(value);
}

// As --help writes its numbers: "1000000", "0.01", never "1e+06".
std::string describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string shown = text;
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

// The length of the printable character (a whole UTF-8 sequence) at text[at]; 0 for a
// control character, or a byte that starts no complete sequence.
std::size_t sequenceLength(const std::string& text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead >= 0x20 && lead < 0x7f) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  if (lead >= 0xe0 && lead <= 0xef) length = 3;
  if (lead >= 0xf0 && lead <= 0xf4) length = 4;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 0;
  }
  return length;
}

// The value within [low, high]; a note when it was not.
double clampNoting(const std::string& option, const std::string& text, double value, double low, double high,
                   std::string* note) {
  const double clamped = value < low ? low : (value > high ? high : value);
  if (clamped != value) {
    *note = option + " " + ShownText(text) + " is out of range (" + describe(low) + " to " + describe(high) +
            "): using " + describe(clamped);
  }
  return clamped;
}

}  // namespace

std::string ShownText(const std::string& text) {
  constexpr std::size_t kMaxCharacters = 40;
  std::string shown;
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size() && characters < kMaxCharacters; ++characters) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) {
      shown += '?';
      ++at;
    } else {
      shown.append(text, at, length);
      at += length;
    }
  }
  if (at < text.size()) shown += "...";
  return shown;
}

bool IsControlOption(const std::string& name) {
  return name == "fps" || name == "delay" || name == "scale" || name == "speed";
}

bool ControlTakesValue(const std::string& name) { return name != "fps"; }

std::string ApplyControlOption(const std::string& option, const std::string& name, const std::string& value,
                               DisplayControls* controls, std::string* note) {
  if (name == "fps") {
    controls->showFps = true;
    return "";
  }
  double number = 0;
  if (!readNumber(value, &number)) return "option '" + option + "' needs a number, not '" + ShownText(value) + "'";
  if (name == "delay") {
    const double micros = clampNoting(option, value, number, 0, kMaxDelayMicroseconds, note);
    controls->delayMicroseconds = static_cast<std::uint32_t>(std::lround(micros));
  } else if (name == "scale") {
    controls->scale = static_cast<float>(clampNoting(option, value, number, kMinScale, kMaxScale, note));
  } else if (name == "speed") {
    controls->speed = static_cast<float>(clampNoting(option, value, number, kMinSpeed, kMaxSpeed, note));
  }
  return "";
}
