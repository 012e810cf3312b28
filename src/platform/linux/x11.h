// The X11 pieces that every X11 caller needs alike: the check that a number can name an X
// window, and the trap that tells whether requests raised an X error.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>

namespace platform::x11 {

// X resource ids have 29 bits, never more than 32: Xlib would cut a larger number down to
// another window.
constexpr std::uint64_t kLargestId = 0xFFFFFFFFu;
constexpr bool IsWindowId(std::uint64_t value) { return value != 0 && value <= kLargestId; }

// Runs the requests and waits for the server's answers; true when the requests returned true
// and none of them raised an X error. Errors of earlier requests are not counted, and the
// error handler in place before is back afterwards.
bool TrapErrors(Display* display, const std::function<bool()>& requests);

// An error handler that drops every error.
int IgnoreErrors(Display* display, XErrorEvent* event);

}  // namespace platform::x11
