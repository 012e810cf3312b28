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

std::string describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The value within [low, high]; a note when it was not.
double clampNoting(const std::string& option, const std::string& text, double value, double low, double high,
                   std::string* note) {
  const double clamped = value < low ? low : (value > high ? high : value);
  if (clamped != value) {
    *note = option + " " + text + " is out of range (" + describe(low) + " to " + describe(high) + "): using " +
            describe(clamped);
  }
  return clamped;
}

}  // namespace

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
  if (!readNumber(value, &number)) return "option '" + option + "' needs a number, not '" + value + "'";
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
