// The Wayland shell's entry points: the probe of the compositor, the run's registry,
// start-up and loop, and the one-copy guard.
#include "shell/linux/wayland/wayland_saver.h"

#include <poll.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/instance_guard_linux.h"
#include "platform/linux/wayland_connection.h"
#include "platform/platform.h"
#include "session/saver_watch.h"
#include "shell/frame.h"
#include "shell/linux/hack_controls.h"
#include "shell/linux/wayland/wayland_run.h"
// The generated C header names a parameter "namespace", a C++ keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace wayland_shell {

Run* gRun = nullptr;

void FailStartup(const char* text) {
  platform::ShowMessageBox(text, "Debug", platform::kIconInformation);
  platform::EndAfterStartupFailure();
}

}  // namespace wayland_shell

using namespace wayland_shell;
using namespace platform::wayland;

namespace {

WaylandProbe gPrepared;

// --- the probe --------------------------------------------------------------------------

struct ProbeGlobals {
  bool layerShell = false;
};

void probeGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
    static_cast<ProbeGlobals*>(data)->layerShell = true;
}
void probeGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kProbeListener = {probeGlobal, probeGlobalRemove};

// --- the run ----------------------------------------------------------------------------

const std::chrono::steady_clock::time_point kClockStart = std::chrono::steady_clock::now();
double secondsSinceStart() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kClockStart).count();
}

void registryGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  Run& run = *gRun;
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && run.compositor == nullptr) {
    run.compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min<std::uint32_t>(version, 4)));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && run.layerShell == nullptr) {
    run.layerShellVersion = std::min<std::uint32_t>(version, 4);
    run.layerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, run.layerShellVersion));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && run.shm == nullptr) {
    run.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    BindSeat(run, registry, name, version);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    AddOutput(run, registry, name, version);
  } else if (std::strcmp(interface, "ext_session_lock_manager_v1") == 0) {
    // Only noted: a lock has one holder, and it must be the locker.
    run.signs.NoteSessionLockOffered();
  }
}

void registryGlobalRemove(void*, wl_registry*, std::uint32_t name) { RemoveOutput(*gRun, name); }
const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

[[noreturn]] void compositorGone() {
  // The session is over (or the compositor ended us): nothing is left to draw on.
  std::fputs("lumivane: the Wayland compositor is gone\n", stderr);
  platform::EndProcess(0);
}

// A round trip of the start-up: a compositor that stops answering now ends the run.
void startupRoundTrip(Run& run) {
  const Answer answer = RoundTripBy(run.display, Clock::now() + kAnswerBound);
  if (answer == Answer::Closed) compositorGone();
  if (answer == Answer::Silent) {
    std::fputs("lumivane: the Wayland compositor did not answer within 3 s\n", stderr);
    platform::EndProcess(0);
  }
}

// One wait for the compositor: reads and dispatches what came, or returns at the timeout.
void waitForEvents(Run& run, int timeout) {
  while (wl_display_prepare_read(run.display) != 0) {
    if (wl_display_dispatch_pending(run.display) < 0) compositorGone();
  }
  if (wl_display_flush(run.display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(run.display);
    compositorGone();
  }
  pollfd fd{wl_display_get_fd(run.display), POLLIN, 0};
  const int ready = poll(&fd, 1, timeout);
  if (ready > 0) {
    if (wl_display_read_events(run.display) < 0) compositorGone();
  } else {
    wl_display_cancel_read(run.display);
    if (ready < 0 && errno != EINTR) compositorGone();
  }
  if (wl_display_dispatch_pending(run.display) < 0) compositorGone();
}

void stepAsideForLocker(Run& run) {
  const char* sign = LockerSign(run);
  if (sign == nullptr) return;
  // A locker (or any program the compositor hands the keyboard to) wins over the picture.
  std::fprintf(stderr, "lumivane: %s: the saver steps aside\n", sign);
  platform::EndProcess(0);
}

int loopTimeout(const Run& run) {
  const int drawing = PollTimeout(run);
  const int locker = LockerPollTimeout(run);
  if (drawing < 0) return locker;
  return locker < 0 ? drawing : std::min(drawing, locker);
}

}  // namespace

WaylandProbe ProbeWayland() {
  WaylandProbe probe;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* socket = std::getenv("WAYLAND_SOCKET");
  probe.named = (name != nullptr && *name != '\0') || (socket != nullptr && *socket != '\0');
  if (!probe.named) {
    probe.why = "WAYLAND_DISPLAY is not set";
    return probe;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((socket == nullptr || *socket == '\0') && name != nullptr && name[0] != '/' &&
      (runtime == nullptr || *runtime == '\0')) {
    // libwayland would say so on a line of its own; one line, ours, is enough.
    probe.why = "XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY names no socket";
    return probe;
  }
  const Clock::time_point deadline = Clock::now() + kAnswerBound;
  const char* shownName = name != nullptr && *name != '\0' ? name : "WAYLAND_SOCKET";
  std::string path;
  if (socket != nullptr && *socket != '\0') {
    probe.display = wl_display_connect(nullptr);  // a connection the parent made: nothing to wait for
  } else {
    path = SocketPath(name, runtime);
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
      // libwayland would print the whole path on a line of its own first.
      probe.why = "the socket path of WAYLAND_DISPLAY '" + ShownText(name) + "' is longer than " +
                  std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " bytes";
      return probe;
    }
    bool timedOut = false;
    const int fd = ConnectBy(path, deadline, &timedOut);
    if (timedOut) {
      probe.why = "the Wayland compositor at '" + ShownText(name) + "' did not answer within 3 s";
      return probe;
    }
    if (fd >= 0) probe.display = wl_display_connect_to_fd(fd);
  }
  if (probe.display == nullptr) {
    probe.why = "no Wayland compositor answers at '" + ShownText(shownName) + "'";
    return probe;
  }
  ProbeGlobals globals;
  wl_registry* registry = wl_display_get_registry(probe.display);
  wl_registry_add_listener(registry, &kProbeListener, &globals);
  const Answer answer = RoundTripBy(probe.display, deadline);
  wl_registry_destroy(registry);
  probe.layerShell = answer == Answer::Given && globals.layerShell;
  if (!probe.layerShell) {
    if (answer == Answer::Given) {
      probe.why = "the Wayland compositor offers no layer-shell (zwlr_layer_shell_v1)";
    } else if (answer == Answer::Closed) {
      probe.why = "the Wayland compositor closed the connection";
    } else {
      probe.why = "the Wayland compositor at '" + ShownText(shownName) + "' did not answer within 3 s";
    }
    wl_display_disconnect(probe.display);
    probe.display = nullptr;
    return probe;
  }
  probe.session = SessionOf(probe.display, path);
  return probe;
}

void PrepareWaylandRun(const WaylandProbe& probe, WaylandLayer layer) {
  gPrepared = probe;
  gRun = new Run();
  gRun->layer = layer;
}

void RunWaylandSaver(LaunchOptions*) {
  Run& run = *gRun;
  run.display = gPrepared.display;
  gSceneClock = secondsSinceStart;
  // A failure below the shell ends the run; the compositor takes our surfaces with us.
  platform::SetStartupFailureRelease([] {});
  run.registry = wl_display_get_registry(run.display);
  wl_registry_add_listener(run.registry, &kRegistryListener, nullptr);
  startupRoundTrip(run);
  if (run.compositor == nullptr || run.layerShell == nullptr) FailStartup("Failed to open window");
  const bool overlay = run.layer == WaylandLayer::Overlay;
  // A stuck overlay holds the keyboard focus: the session watch ends it.
  if (overlay) session::WatchForReasonsToEnd(0);
  SetUpEgl(run);
  run.surfacesAllowed = true;
  for (auto& output : run.outputs) CoverOutput(run, *output);
  startupRoundTrip(run);  // the first configure of each surface, and the seat's devices
  // A locked session is never covered: the saver does not draw over its locker.
  if (const char* locked = overlay ? LockedAtStart(run) : nullptr) {
    std::fprintf(stderr, "lumivane: %s: the saver does not start\n", locked);
    platform::EndProcess(0);
  }
  while (true) {
    DrawReadySurfaces(run);
    RetireOldSurfaces(run);
    // Drawing reads events into the queue (EGL waits for its frames on the same socket):
    // they are looked at before a wait that may be long, since a covered surface gets no
    // more frames.
    if (wl_display_dispatch_pending(run.display) < 0) compositorGone();
    stepAsideForLocker(run);
    waitForEvents(run, loopTimeout(run));
    stepAsideForLocker(run);
  }
}

bool CheckSingleInstancePerWaylandSession(const LaunchOptions& options) {
  if (options.mode != Default && options.mode != Screensaver) return true;
  const char* role = gRun->layer == WaylandLayer::Background ? "wallpaper" : "saver";
  const std::string guard = std::string(kSingleInstanceName) + "@wayland " + role + " " + gPrepared.session;
  if (platform::AcquireUserInstanceGuard(guard.c_str())) return true;
  std::fprintf(stderr, "lumivane: another Lumivane %s already runs on this Wayland compositor: this one ends\n", role);
  return false;
}
