// The session's screen locker always wins, and the saver finds it only by the signs that the
// compositor gives every client: it never asks for the input inhibitor or a session lock,
// whose one holder a locker must be (a saver that took either, even for a moment to look,
// would make a locker starting in that moment fail). The signs:
//   - the keyboard or the pointer leaves every surface of ours and does not come back: the
//     compositor gave it to another client (phoc and most compositors keep it from us while
//     swaylock holds the input; sway 1.7 takes the pointer);
//   - the keyboard leaves one of our surfaces and comes straight back to it: sway 1.7 does
//     that when swaylock takes the input (it gives the oldest exclusive overlay the keyboard
//     again whoever holds the input), and also when a window opens. The saver then renews its
//     surfaces: new ones lie below every overlay made before them, a locker's included, so
//     the compositor hands the keyboard to the locker once the old ones go, and the first sign
//     tells. Under a window that opened, the keyboard comes to the new surfaces and the saver
//     goes on;
//   - at the start, the surfaces are mapped see-through first: a keyboard that the compositor
//     then gives to none of them is a locker's, and the saver does not draw a single frame;
//   - a keyboard that comes to the seat later must reach our surfaces too, and when it does
//     the surfaces are renewed, as after a bounce.
// With no keyboard and no pointer on the seat the compositor tells nothing: the saver draws
// until a device comes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "shell/linux/wayland/wayland_run.h"

namespace wayland_shell {
namespace {

// A device that left our surfaces may come back to another of them (the compositor passes
// focus among our outputs' surfaces in separate rounds): only this long an absence is a sign.
constexpr std::chrono::milliseconds kSettle{50};
// How long a keyboard has to reach one of our surfaces, at the start (after the see-through
// map) and after it came to the seat; compositors here give it within a round trip.
constexpr std::chrono::milliseconds kKeyboardWait{500};

bool lost(const Focus& focus) { return focus.held && focus.surface == nullptr; }

// Dispatches what the compositor sends until DEADLINE or until DONE says so; false when the
// compositor went away or stopped answering.
template <typename Done>
bool waitFor(Run& run, Clock::time_point deadline, Done done) {
  if (RoundTripBy(run.display, std::min(deadline, Clock::now() + kAnswerBound)) != Answer::Given) return false;
  while (!done() && Clock::now() < deadline) {
    if (RoundTripBy(run.display, Clock::now() + kAnswerBound) != Answer::Given) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

bool MapBlank(Run& run, Surface& surface) {
  if (run.shm == nullptr || !surface.configured) return false;
  const int stride = surface.width * 4;
  const int size = stride * surface.height;
  // Never written: the kernel's zeros are transparent black in ARGB.
  const int fd = memfd_create("lumivane-blank", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, size) != 0) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(run.shm, fd, size);
  surface.blank = wl_shm_pool_create_buffer(pool, 0, surface.width, surface.height, stride, WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_attach(surface.surface, surface.blank, 0, 0);
  wl_surface_commit(surface.surface);
  return true;
}

bool KeyboardWithheldAtStart(Run& run) {
  bool mapped = false;
  for (auto& output : run.outputs) {
    if (output->surface) mapped = MapBlank(run, *output->surface) || mapped;
  }
  // Without a see-through map the only way to ask would be to show the picture.
  if (!mapped) return false;
  const Clock::time_point deadline = Clock::now() + kKeyboardWait;
  if (!waitFor(run, deadline, [&] { return run.keyboard == nullptr || run.keyboardFocus.held; })) return false;
  run.keyboardAwaitedUntil = Clock::time_point::max();
  return run.keyboard != nullptr && !run.keyboardFocus.held;
}

void AwaitKeyboard(Run& run) {
  if (run.layer != WaylandLayer::Overlay) return;
  bool drawn = false;
  for (auto& output : run.outputs) drawn = drawn || (output->surface && output->surface->drawn);
  // Once the picture shows, the keyboard's first arrival is checked as a bounce is: a
  // compositor that gives it to our older overlay over a locker's is told apart by renewing.
  run.keyboardFresh = drawn;
  // phoc gives a seat that came after our surfaces no focus until they ask again.
  AskForKeyboardAgain(run);
  run.keyboardAwaitedUntil = Clock::now() + kKeyboardWait;
}

const char* LockerSign(Run& run) {
  if (run.layer != WaylandLayer::Overlay) return nullptr;
  const Clock::time_point now = Clock::now();
  if (run.keyboardBounced) {
    run.keyboardBounced = false;
    if (!run.restacking) RenewSurfaces(run);
  }
  if (run.keyboard != nullptr && run.keyboardFocus.surface == nullptr && now >= run.keyboardAwaitedUntil) {
    return "lumivane: another program has the new keyboard, as a screen locker does: the saver steps aside\n";
  }
  // While old surfaces go, the compositor may pass the keyboard on only once they are gone.
  const bool gone = (lost(run.keyboardFocus) || lost(run.pointerFocus)) && !run.restacking;
  if (!gone) {
    run.focusLostAt = Clock::time_point::max();
    return nullptr;
  }
  if (run.focusLostAt == Clock::time_point::max()) run.focusLostAt = now;
  if (now - run.focusLostAt < kSettle) return nullptr;
  return lost(run.keyboardFocus)
             ? "lumivane: another program took the keyboard, as a screen locker does: the saver steps aside\n"
             : "lumivane: another program took the pointer, as a screen locker does: the saver steps aside\n";
}

int LockerPollTimeout(const Run& run) {
  Clock::time_point next = run.keyboardAwaitedUntil;
  if (run.focusLostAt != Clock::time_point::max()) next = std::min(next, run.focusLostAt + kSettle);
  if (next == Clock::time_point::max()) return -1;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, 1000));
}

}  // namespace wayland_shell
