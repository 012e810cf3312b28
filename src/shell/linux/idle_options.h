// The idle watcher's options: "--idle SECONDS" and "--idle-autostart SECONDS|off", with the
// saver options that the saver it starts takes.
#pragma once

#include <string>
#include <vector>

#include "shell/controls.h"

constexpr unsigned kMinIdleSeconds = 1;
constexpr unsigned kMaxIdleSeconds = 86400;

// True for the name (without dashes and "=value") of an idle option.
bool IsIdleOption(const std::string& name);

// Reads the value of the idle option OPTION (as written, without "=value"): whole seconds from
// kMinIdleSeconds to kMaxIdleSeconds, or "off" (0) for --idle-autostart. Returns the one-line
// problem, or an empty text.
std::string ReadIdleValue(const std::string& option, const std::string& name, const std::string& value,
                          unsigned* seconds);

// The saver options that give CONTROLS, for the command line of the saver the watcher starts.
std::vector<std::string> SaverArguments(const DisplayControls& controls);
