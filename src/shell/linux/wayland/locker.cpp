// The session's screen locker always wins. Where the compositor has a session lock
// (ext-session-lock-v1), it hides our surfaces and takes the keyboard from them by itself.
// Where it has none (sway 1.7, phoc), swaylock holds the input inhibitor and puts its own
// overlay surfaces up, which need not come above ours: the saver then steps aside itself.
#include <wayland-client.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/linux/process_linux.h"
#include "shell/linux/wayland/compositor_connection.h"
#include "shell/linux/wayland/wayland_run.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"

namespace wayland_shell {
namespace {

struct InhibitorGlobal {
  std::uint32_t name = 0;
};

void inhibitorGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, zwlr_input_inhibit_manager_v1_interface.name) == 0) {
    static_cast<InhibitorGlobal*>(data)->name = name;
  }
}
void inhibitorGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kInhibitorListener = {inhibitorGlobal, inhibitorGlobalRemove};

void quiet(const char*, va_list) {}
void toStandardError(const char* format, va_list arguments) { std::vfprintf(stderr, format, arguments); }

using StallClock = std::chrono::steady_clock;
std::atomic<StallClock::rep> gDrawDeadline{0};
bool gStallWatch = false;

void SetDrawDeadline(StallClock::duration fromNow) {
  gDrawDeadline.store((StallClock::now() + fromNow).time_since_epoch().count());
}

}  // namespace

void WatchForStalls() {
  gStallWatch = true;
  SetDrawDeadline(std::chrono::seconds(20));
  std::thread([] {
    platform::KeepStopSignalsOffThisThread();
    while (StallClock::now().time_since_epoch().count() < gDrawDeadline.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // The compositor drops our surfaces, and the keyboard focus with them.
    platform::EndNowWithLine("lumivane: the saver has drawn no frame for 5 s: the saver steps aside\n");
  }).detach();
}

void NoteSurfaceDrawn() {
  if (gStallWatch) SetDrawDeadline(std::chrono::seconds(5));
}

bool LockerHoldsInput(const std::string& path) {
  if (path.empty()) return false;
  const Clock::time_point deadline = Clock::now() + kAnswerBound;
  bool timedOut = false;
  const int fd = ConnectBy(path, deadline, &timedOut);
  if (fd < 0) return false;
  wl_display* display = wl_display_connect_to_fd(fd);
  if (display == nullptr) return false;
  InhibitorGlobal global;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kInhibitorListener, &global);
  bool held = false;
  if (RoundTripBy(display, deadline) == Answer::Given && global.name != 0) {
    auto* manager = static_cast<zwlr_input_inhibit_manager_v1*>(
        wl_registry_bind(registry, global.name, &zwlr_input_inhibit_manager_v1_interface, 1));
    // Asking for the inhibitor is the only way to learn whether someone holds it: the
    // compositor refuses with a protocol error then. Otherwise we hold it for one round trip
    // and give it back at once.
    zwlr_input_inhibitor_v1* inhibitor = zwlr_input_inhibit_manager_v1_get_inhibitor(manager);
    // The refusal is the answer we look for, not a fault worth libwayland's own line.
    wl_log_set_handler_client(quiet);
    const Answer answer = RoundTripBy(display, deadline);
    wl_log_set_handler_client(toStandardError);
    held = answer == Answer::Closed && wl_display_get_error(display) == EPROTO;
    // On a connection the compositor closed, these only free our side of the objects.
    zwlr_input_inhibitor_v1_destroy(inhibitor);
    if (answer == Answer::Given) RoundTripBy(display, deadline);
    zwlr_input_inhibit_manager_v1_destroy(manager);
  }
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return held;
}

bool KeyboardTakenAway(Run& run) {
  if (!run.keyboardLeft || run.layer != WaylandLayer::Overlay) return false;
  run.keyboardLeft = false;
  // Gone and not back: another client has it. Back at once: sway 1.7 hands the keyboard to
  // an exclusive overlay surface again even while swaylock holds the input inhibitor, so
  // the inhibitor tells.
  return !run.keyboardFocus || LockerHoldsInput(run.socketPath);
}

}  // namespace wayland_shell
