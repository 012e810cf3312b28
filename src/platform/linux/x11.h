// The X11 pieces that every X11 caller needs alike: the check that a number can name an X
// window, and the trap that tells whether requests raised an X error.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>

namespace platform::x11 {

// X resource ids have 29 bits, never more than 32: Xlib would cut a larger number down to
// another window.
constexpr std::uint64_t kLargestId = 0xFFFFFFFFu;
constexpr bool IsWindowId(std::uint64_t value) { return value != 0 && value <= kLargestId; }

// Runs the requests and waits for the server's answers; true when the requests returned true
// and none of them raised an X error. Errors of earlier requests are not counted, and the
// error handler in place before is back afterwards.
bool TrapErrors(Display* display, const std::function<bool()>& requests);

// Whether the window has the property. Raises an X error if the window is gone: call it
// under TrapErrors.
bool HasProperty(Display* display, Window window, Atom property);

// An error handler that drops every error.
int IgnoreErrors(Display* display, XErrorEvent* event);

// The property that marks a full-screen saver window of ours, so that another copy of the
// saver tells it from a screen locker's.
constexpr const char* kSaverMark = "_LUMIVANE_SAVER";

// Takes a window that is not mapped yet out of every window manager's hands: once mapped it
// stands where it is put, unframed, above the managed windows. False on an X error.
// The window is marked with kSaverMark.
bool SetOverrideRedirect(Display* display, Window window);

// Active grabs of the keyboard and the pointer for a window, as lockers take them; the
// pointer's events on the grabbing client's other windows still go to those windows. True when
// taken; false while another client holds it (or the window is not viewable yet).
bool GrabKeyboard(Display* display, Window window);
bool GrabPointer(Display* display, Window window);

// True when the server is Xwayland, which sends keys only to a window that its Wayland
// compositor focuses.
bool IsXwayland(Display* display);

// A small window that the window manager does manage, at x, y, asked to be made the active
// window (as a pager asks, which no focus-stealing rule refuses) and given the X input focus:
// under Xwayland that brings the compositor's keyboard focus to the client, where the
// client's keyboard grab then takes the keys. 0 when it cannot be made.
Window MakeFocusWindow(Display* display, int x, int y);

// The base and the mask of the resource ids this connection's client makes: every window
// the client creates has the base in the bits above the mask.
void ClientIds(Display* display, unsigned long* base, unsigned long* mask);

// The X server's name for itself: a random token on its root window, made by the first
// caller that finds none. Every way of reaching the server (":N", "unix:N", "localhost:N",
// its address, a forwarded port) reads the same token, where the connection's own ends (a
// process, an address and port) differ with the spelling. A server that resets loses it with
// its last client. "x11 server TOKEN", or "x11 unknown, process PID" without randomness.
std::string ServerToken(Display* display);

}  // namespace platform::x11
