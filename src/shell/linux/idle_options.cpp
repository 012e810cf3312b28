/*
 * Checks the values of the idle options and turns display controls back into a saver's command
 * line. ReadIdleValue takes "off" only for idle-autostart and otherwise takes whole seconds within
 * the limits, returning a one-line problem or empty text. SaverArguments passes only the controls
 * that differ from a default DisplayControls.
 */
#include "shell/linux/idle_options.h"

#include <cstdio>

#include "shell/linux/hack_controls.h"

bool IsIdleOption(const std::string& name) { return name == "idle" || name == "idle-autostart"; }

std::string ReadIdleValue(const std::string& option, const std::string& name, const std::string& value,
                          unsigned* seconds) {
  const bool offAllowed = name == "idle-autostart";
  // "off" is read as 0 seconds, below kMinIdleSeconds, so it never comes from the digit path.
  if (offAllowed && value == "off") {
    *seconds = 0;
    return "";
  }
  // Digits only, at most six of them: no sign, no fraction, nothing that could overflow.
  bool digits = !value.empty() && value.size() <= 6 && value.find_first_not_of("0123456789") == std::string::npos;
  // At most six digits cannot overflow stoul. The largest, 999999, is above kMaxIdleSeconds
  // (86400) and is refused on the next line.
  const unsigned long number = digits ? std::stoul(value) : 0;
  if (!digits || number < kMinIdleSeconds || number > kMaxIdleSeconds) {
    return "option '" + option + "' needs whole seconds from " + std::to_string(kMinIdleSeconds) + " to " +
           std::to_string(kMaxIdleSeconds) + (offAllowed ? " or 'off'" : "") + ", not '" + ShownText(value) + "'";
  }
  *seconds = static_cast<unsigned>(number);
  return "";
}

std::vector<std::string> SaverArguments(const DisplayControls& controls) {
  // A default-built DisplayControls is the baseline, so a control left unchanged adds no option.
  const DisplayControls defaults;
  std::vector<std::string> arguments;
  auto number = [](double value) {
    char text[32];
    // %.9g drops trailing zeros, so 1.5 is written "1.5", not "1.500000".
    std::snprintf(text, sizeof text, "%.9g", value);
    return std::string(text);
  };
  if (controls.showFps) arguments.push_back("--fps");
  if (controls.delayMicroseconds != defaults.delayMicroseconds) {
    arguments.insert(arguments.end(), {"--delay", std::to_string(controls.delayMicroseconds)});
  }
  if (controls.scale != defaults.scale) arguments.insert(arguments.end(), {"--scale", number(controls.scale)});
  if (controls.speed != defaults.speed) arguments.insert(arguments.end(), {"--speed", number(controls.speed)});
  return arguments;
}
