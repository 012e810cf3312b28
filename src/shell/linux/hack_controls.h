// The controls of xscreensaver's own GL hacks, as options of the Linux command line:
// "--fps", "--delay MICROSECONDS", "--scale F", "--speed F" (one dash or two, "=" or a
// separate argument for the value).
#pragma once

#include <string>

#include "shell/controls.h"

// True for the name (without dashes and "=value") of a control option.
bool IsControlOption(const std::string& name);
bool ControlTakesValue(const std::string& name);

// Text the user wrote, as a one-line message shows it: at most 40 characters (a longer text
// is cut and ends in "..."), whole UTF-8 characters only, and a control character or a byte
// that is no UTF-8 as "?", so that the message stays one readable line.
std::string ShownText(const std::string& text);

// Sets the named control from its value text. Returns the one-line problem when the value is
// not a number (the option is then refused), else an empty text. A number out of range is
// clamped and `note` receives the one line that says so.
std::string ApplyControlOption(const std::string& option, const std::string& name, const std::string& value,
                               DisplayControls* controls, std::string* note);
