// The connection to the compositor, with bounds on how long the start-up waits for it: a
// compositor that accepts and never answers (stopped, or hung) must not hold the saver for
// ever.
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <string>

namespace platform::wayland {

using Clock = std::chrono::steady_clock;

// Connecting and each start-up round trip give up after this long.
constexpr std::chrono::seconds kAnswerBound{3};

// The socket WAYLAND_DISPLAY names, as libwayland resolves it: an absolute path, or a name
// in the runtime folder.
std::string SocketPath(const char* name, const char* runtime);

// Connects to the socket at PATH before the deadline. The file descriptor, or -1; *timedOut
// says the compositor's queue of connections stayed full until the deadline.
int ConnectBy(const std::string& path, Clock::time_point deadline, bool* timedOut);

enum class Answer { Given, Closed, Silent };

// wl_display_roundtrip with a deadline: every event the compositor sent before its answer
// is dispatched; Silent when no answer came in time, Closed when the connection broke.
Answer RoundTripBy(wl_display* display, Clock::time_point deadline);

// The compositor's identity for the one-copy guard: the socket file's device and inode (one
// socket, however WAYLAND_DISPLAY and XDG_RUNTIME_DIR spell it), else the peer's process.
std::string SessionOf(wl_display* display, const std::string& path);

}  // namespace platform::wayland
