#include "session/linux/idle/idle_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/linux/child_process.h"
#include "platform/linux/instance_guard_linux.h"
#include "platform/linux/process_linux.h"
#include "platform/linux/watcher_beat.h"
#include "platform/platform.h"
#include "session/linux/desktop_lock.h"
#include "session/linux/idle/idle_source.h"
#include "session/linux/idle/inhibit_service.h"
#include "session/linux/idle/saver_arming.h"
#include "session/linux/idle/session_inhibitors.h"

namespace {

// How long a saver has to end after the signal that ends the watcher, before SIGKILL.
constexpr unsigned kChildStopMs = 3000;
// A saver tells of its frames over a pipe: one silent this long (its first frame gets longer,
// since the scene's set-up is slow under an emulator) is stopped or stuck, and is killed.
constexpr std::uint64_t kSilentSaver = 5000000;
constexpr std::uint64_t kSilentFirstFrame = 20000000;

std::uint64_t nowMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000u;
}

void say(const std::string& line) { std::fprintf(stderr, "lumivane: %s\n", line.c_str()); }

class Watcher {
 public:
  Watcher(unsigned seconds, std::vector<std::string> saverArguments)
      : idleMicroseconds_(seconds * 1000000ull), saverArguments_(std::move(saverArguments)) {}

  int run(IdleSource& source, std::unique_ptr<InhibitService> service, int signals) {
    source.changed = [this](bool idle) { onIdleChanged(idle); };
    source.input = [this](bool press) { onInput(press); };
    inhibitors_ = SessionInhibitors::Start();
    inhibitors_->changed = [this](bool) { onHeldChanged(held()); };
    if (service != nullptr) {
      service->changed = [this](bool) { onHeldChanged(held()); };
      service->nameTaken = [] { say("org.freedesktop.ScreenSaver is free now: serving Inhibit"); };
    }
    service_ = std::move(service);
    for (;;) {
      // Each side gets a bounded share per turn, so that a flooded bus cannot keep a key
      // waiting, nor a flood of input the bus.
      if (service_ != nullptr && !service_->process()) busGone();
      inhibitors_->process();
      const std::uint64_t now = nowMicroseconds();
      if (child_ > 0 && now >= arming_.killAt()) killStuckSaver();
      if (child_ > 0 && !killed_ && now >= beatDeadline_) killSilentSaver();
      if (startAt_ != UINT64_MAX && now >= startAt_) {
        startAt_ = UINT64_MAX;
        startSaver();
      }
      // What the source's library has already read is handled before the wait, which its
      // descriptor would not end for; and what it reports may change what it is asked for.
      bool presses = false, moves = false;
      do {
        presses = arming_.wantsPresses();
        moves = arming_.wantsMoves();
        source.attend(presses, moves);
        if (!source.flush()) return serverGone();
      } while (presses != arming_.wantsPresses() || moves != arming_.wantsMoves());
      pollfd fds[4 + SessionInhibitors::kBuses] = {
          {signals, POLLIN, 0}, {source.fd(), POLLIN, 0}, {-1, 0, 0}, {beatRead_, POLLIN, 0}};
      std::uint64_t wake = startAt_ < arming_.killAt() ? startAt_ : arming_.killAt();
      if (child_ > 0 && !killed_ && beatDeadline_ < wake) wake = beatDeadline_;
      if (service_ != nullptr) {
        fds[2] = {service_->fd(), service_->events(), 0};
        if (service_->deadline() < wake) wake = service_->deadline();
      }
      const int count = 4 + inhibitors_->pollFds(fds + 4);
      if (inhibitors_->deadline() < wake) wake = inhibitors_->deadline();
      int timeout = -1;
      if (wake != UINT64_MAX) {
        const std::uint64_t at = nowMicroseconds();
        timeout = wake <= at ? 0 : static_cast<int>((wake - at + 999) / 1000);
      }
      // Work left over from a share: the next turn comes at once, after a look at the rest.
      if (source.busy() || (service_ != nullptr && service_->busy()) || inhibitors_->busy()) timeout = 0;
      if (poll(fds, count, timeout) < 0) continue;  // EINTR: the loop looks again
      if (fds[3].revents != 0) readBeats();
      if (fds[0].revents != 0) {
        const platform::SignalsSeen seen = platform::ReadSignals(signals);
        if (seen.stop != 0) stop(seen.stop);
        if (seen.child) reap();
      }
      if (fds[1].revents != 0 && !source.dispatch()) return serverGone();
    }
  }

 private:
  bool held() const { return (service_ != nullptr && service_->held()) || inhibitors_->held(); }

  void onIdleChanged(bool idle) {
    idle_ = idle;
    startAt_ = UINT64_MAX;
    if (!idle) {
      // Input, or a client's reset of the idle time; or a starting saver's own, which is
      // no one's input (its full-screen window turns the X screen saver off).
      arming_.idleReset(nowMicroseconds());
      return;
    }
    if (arming_.armed()) startSaver();
  }

  void onInput(bool press) { arming_.input(nowMicroseconds(), press); }

  void onHeldChanged(bool held) {
    // Released while the session stays idle: the idle time counts from the release.
    startAt_ = !held && idle_ && arming_.armed() ? nowMicroseconds() + idleMicroseconds_ : UINT64_MAX;
  }

  void busGone() {
    say("the session bus went away: inhibits are no longer served");
    service_.reset();
    if (startAt_ == UINT64_MAX && idle_ && arming_.armed()) startAt_ = nowMicroseconds() + idleMicroseconds_;
  }

  void startSaver() {
    if (!idle_ || !arming_.armed() || held() || child_ > 0) return;
    if (desktopLocked()) {
      say("the desktop has locked the screen: no saver until the next idle time");
      arming_.started(nowMicroseconds());  // the input of the unlock arms the next one
      arming_.ended(nowMicroseconds());
      return;
    }
    std::vector<std::string> arguments = {"lumivane", "/s"};
    arguments.insert(arguments.end(), saverArguments_.begin(), saverArguments_.end());
    // By its own path, so that the saver's process is named as this program. The model's
    // progress lines would fill the session's log at every idle period.
    int beat[2] = {-1, -1};
    const bool beats = pipe2(beat, O_CLOEXEC | O_NONBLOCK) == 0;
    child_ = platform::StartChild(platform::OwnExecutable(), arguments, true, beats ? beat[1] : -1,
                                  platform::kWatcherBeatVariable);
    if (beats) {
      close(beat[1]);
      beatRead_ = beat[0];
    }
    beatDeadline_ = beats ? nowMicroseconds() + kSilentFirstFrame : UINT64_MAX;
    if (child_ < 0) {
      closeBeats();
      say("cannot start the saver");
      child_ = 0;
      arming_.started(nowMicroseconds());  // one try per idle period
      arming_.ended(nowMicroseconds());
      return;
    }
    arming_.started(nowMicroseconds());
  }

  // A desktop locked by its own shield (GNOME's idle lock, Super+L) would only hide a saver.
  // Asked at each start, which is rare: a connection kept open would need its own handling.
  static bool desktopLocked() {
    session::DesktopLock lock;
    return lock.Open() && lock.Active();
  }

  // A saver that a key or a click has not ended holds the keyboard and the pointer for
  // nothing (stopped, or stuck in the driver): gone, its grabs go with it.
  void killStuckSaver() {
    say("the saver had not ended " + std::to_string(SaverArming::kStuckAfter / 1000000) +
        " s after a key or a click: killing it");
    kill(child_, SIGKILL);
    killed_ = true;
    arming_.ended(nowMicroseconds());
  }

  // A saver that has not shown a frame for seconds (stopped, or stuck in its driver) holds the
  // screen, and on X11 the keyboard, for nothing; on Wayland no key can tell, so its frames do.
  void killSilentSaver() {
    say("the saver had shown no frame for " + std::to_string(kSilentSaver / 1000000) + " s: killing it");
    kill(child_, SIGKILL);
    killed_ = true;
    arming_.ended(nowMicroseconds());
  }

  void readBeats() {
    char buffer[256];
    for (;;) {
      const ssize_t got = read(beatRead_, buffer, sizeof buffer);
      if (got > 0) {
        beatDeadline_ = nowMicroseconds() + kSilentSaver;
        continue;
      }
      // The saver's end closed it; its reaping follows.
      if (got == 0 || errno != EINTR) {
        if (got == 0 || errno != EAGAIN) closeBeats();
        return;
      }
    }
  }

  void closeBeats() {
    if (beatRead_ >= 0) close(beatRead_);
    beatRead_ = -1;
    beatDeadline_ = UINT64_MAX;
  }

  void reap() {
    platform::ChildEnd end;
    if (child_ <= 0 || !platform::ReapChild(child_, 0, &end)) return;
    child_ = 0;
    closeBeats();
    if (end.bySignal && !killed_) {
      say("the saver ended by signal " + std::to_string(end.value) + " (" + strsignal(end.value) + ")");
    }
    killed_ = false;
    // However it ended, the next saver waits for input seen here: one that ends while
    // nobody is there (a locker came, the screen was blanked, it was killed or failed) is
    // not started over and over.
    arming_.ended(nowMicroseconds());
    // One killed for outliving its key may end after the idle time since that key: the
    // session is idle again, and waits for no further news.
    startSaver();
  }

  [[noreturn]] void stop(int signal) {
    if (child_ > 0) platform::StopChild(child_, signal, kChildStopMs);
    platform::DieBySignal(signal);
  }

  int serverGone() {
    say("the session's display server went away");
    if (child_ > 0) platform::StopChild(child_, SIGTERM, kChildStopMs);
    return 0;
  }

  const std::uint64_t idleMicroseconds_;
  const std::vector<std::string> saverArguments_;
  std::unique_ptr<InhibitService> service_;
  std::unique_ptr<SessionInhibitors> inhibitors_;
  SaverArming arming_;
  bool idle_ = false;
  bool killed_ = false;
  pid_t child_ = 0;
  int beatRead_ = -1;  // the running saver's frames, one byte every few
  std::uint64_t beatDeadline_ = UINT64_MAX;
  std::uint64_t startAt_ = UINT64_MAX;
};

}  // namespace

std::unique_ptr<IdleSource> OpenIdleSource(unsigned seconds, std::string* why) {
  bool compositor = false;
  std::string wayland;
  std::string session;
  if (auto source = OpenWaylandIdleSource(seconds, &wayland, &compositor, &session)) return source;
  if (compositor) {
    std::string gnome;
    if (auto source = OpenGnomeIdleSource(seconds, &gnome)) {
      source->session = session;  // mutter's idle monitor is the compositor's
      return source;
    }
    *why = "looked for an idle source: " + wayland + ", and " + gnome;
    return nullptr;
  }
  std::string x11;
  if (auto source = OpenX11IdleSource(seconds, &x11)) {
    *why = x11;  // what it lacks, if anything
    return source;
  }
  *why = "looked for an idle source: " + wayland + ", " + x11;
  return nullptr;
}

int RunIdleWatcher(unsigned seconds, const std::vector<std::string>& saverArguments) {
  const int signals = platform::OpenSignalWatch();
  if (signals < 0) {
    say("cannot watch for signals");
    return 0;
  }
  std::string why;
  std::unique_ptr<IdleSource> source = OpenIdleSource(seconds, &why);
  if (!source) {
    say(why + "; nothing to watch");
    return 0;
  }
  // One watcher per display server, however DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR
  // spell it; taken before the inhibit service, whose name the first watcher serves.
  // The guard is the user's own, so that no other user can take it first.
  if (!platform::AcquireUserInstanceGuard(("idle-watcher@" + source->session).c_str())) {
    say("an idle watcher already runs on this session");
    return 0;
  }
  if (!why.empty()) say(why);
  why.clear();
  std::unique_ptr<InhibitService> service = InhibitService::Start(&why);
  if (!service) {
    say(why + ": watching without the inhibit service");
  } else if (!why.empty()) {
    say(why);
  }
  say("watching " + source->name() + ": the saver starts after " + std::to_string(seconds) + " s idle");
  // The X server's loss reaches the watcher and its saver at once: one line, from the watcher.
  platform::SetLostDisplayLine("lumivane: X connection lost: the idle watcher ends, and its saver with it\n");
  Watcher watcher(seconds, saverArguments);
  return watcher.run(*source, std::move(service), signals);
}
