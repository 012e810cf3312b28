// The watch over a running saver that holds on X11 and Wayland alike: logind's Lock and
// PrepareForSleep, the desktop's own shield, and the frame deadline. Both are read on a thread of their own, so that a
// saver whose frame path is stuck (in the GL driver, say) still ends and lets go of the
// keyboard.
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/linux/process_linux.h"
#include "platform/linux/watcher_beat.h"
#include "session/linux/desktop_lock.h"
#include "session/linux/logind.h"
#include "session/linux/step_aside.h"
#include "session/linux/x11/locker_watch.h"
#include "session/saver_watch.h"

namespace session {
namespace {

using Clock = std::chrono::steady_clock;

// A frame path stuck this long no longer draws a picture, and only holds the keyboard. The
// first frame also waits for the scene's set-up, which is slow under an emulator.
constexpr auto kFrameStall = std::chrono::seconds(5);
constexpr auto kFirstFrameStall = std::chrono::seconds(20);

std::atomic<bool> gWatching{false};
std::atomic<Clock::rep> gFrameDeadline{0};

void SetFrameDeadline(Clock::duration fromNow) {
  gFrameDeadline.store((Clock::now() + fromNow).time_since_epoch().count());
}

void RunSessionWatch() {
  platform::KeepStopSignalsOffThisThread();
  LogindSignals logind;
  logind.Open();
  DesktopLock& desktop = SaverDesktopLock();
  if (!desktop.IsOpen()) desktop.Open();
  for (;;) {
    if (const char* why = logind.Read()) StepAside(why);
    if (const char* why = desktop.Read()) StepAside(why);
    const auto deadline = Clock::time_point(Clock::duration(gFrameDeadline.load()));
    const auto now = Clock::now();
    if (now >= deadline) StepAside("the saver has drawn no frame for 5 s");
    // Frames move the deadline without waking this thread, and the first frame brings it
    // nearer: it looks again at least once a second.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd buses[2] = {logind.WaitFor(), desktop.WaitFor()};
    poll(buses, 2, static_cast<int>(std::clamp<long long>(wait, 0, 1000)));
  }
}

}  // namespace

bool DesktopLocksItself() { return SaverDesktopLock().Served(); }

void WatchForReasonsToEnd(unsigned long ownX11Client) {
  SetFrameDeadline(kFirstFrameStall);
  gWatching.store(true);
  std::thread(RunSessionWatch).detach();
  x11::WatchForLockers(ownX11Client);
}

void FrameShown() {
  platform::BeatToWatcher();
  if (gWatching.load(std::memory_order_relaxed)) SetFrameDeadline(kFrameStall);
}

}  // namespace session
