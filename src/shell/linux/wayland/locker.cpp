// What the Wayland saver does for the screen locker's signs (judged by the session's
// LockerSigns, which says what they are and why they are sound): at the start the surfaces
// are mapped see-through first, so that a keyboard the compositor then gives to none of them
// (a locker's) ends the saver before a single frame is drawn; after a bounce the surfaces are
// renewed below every overlay made before them; a keyboard that comes later is asked for
// again, since phoc gives a seat that came after our surfaces no focus until they ask.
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

namespace {
void blankShown(void* data, wl_callback* callback, std::uint32_t) {
  wl_callback_destroy(callback);
  ++static_cast<Run*>(data)->blankFramesShown;
}
const wl_callback_listener kBlankShownListener = {blankShown};
}  // namespace

const char* LockedAtStart(Run& run) {
  bool mapped = false;
  for (auto& output : run.outputs) {
    if (!output->surface) continue;
    // A frame for the see-through map: a locked compositor sends none.
    wl_surface* surface = output->surface->surface;
    if (run.signs.SessionLockOffered()) wl_callback_add_listener(wl_surface_frame(surface), &kBlankShownListener, &run);
    mapped = MapBlank(run, *output->surface) || mapped;
  }
  // Without a see-through map the only way to ask would be to show the picture.
  if (!mapped) return nullptr;
  const Clock::time_point deadline = Clock::now() + session::wayland::kKeyboardWait;
  const auto shown = [&] { return run.blankFramesShown > 0 || !run.signs.SessionLockOffered(); };
  const auto answered = [&] { return (run.keyboard == nullptr || run.signs.KeyboardReached()) && shown(); };
  if (!waitFor(run, deadline, answered)) return nullptr;
  run.signs.StopAwaitingKeyboard();
  if (run.keyboard != nullptr && !run.signs.KeyboardReached()) return "a screen locker holds the session's input";
  if (!shown()) return "the compositor shows nothing of the saver, as under a screen lock";
  return nullptr;
}

void AwaitKeyboard(Run& run) {
  bool drawn = false;
  for (auto& output : run.outputs) drawn = drawn || (output->surface && output->surface->drawn);
  run.signs.KeyboardCame(drawn, Clock::now());
  // phoc gives a seat that came after our surfaces no focus until they ask again.
  AskForKeyboardAgain(run);
}

namespace {
// Since when every surface that has drawn has waited for its frame; max() when one has its
// frame, or none has drawn.
Clock::time_point framesAwaitedSince(const Run& run) {
  Clock::time_point latest = Clock::time_point::min();
  bool any = false;
  for (const auto& output : run.outputs) {
    const Surface* surface = output->surface.get();
    if (surface == nullptr || !surface->drawn) continue;
    if (surface->frameCallback == nullptr) return Clock::time_point::max();
    latest = std::max(latest, surface->frameAskedAt);
    any = true;
  }
  return any ? latest : Clock::time_point::max();
}
}  // namespace

const char* LockerSign(Run& run) {
  if (run.layer != WaylandLayer::Overlay) return nullptr;
  run.signs.FramesAwaitedSince(framesAwaitedSince(run));
  if (run.signs.TakeBounce() && !run.restacking) RenewSurfaces(run);
  return run.signs.Reason(Clock::now(), run.restacking);
}

// LockerSign, called just before, has told the signs how the frames stand.
int LockerPollTimeout(const Run& run) { return run.signs.PollTimeout(Clock::now()); }

}  // namespace wayland_shell
