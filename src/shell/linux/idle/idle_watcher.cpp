#include "shell/linux/idle/idle_watcher.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/linux/child_process.h"
#include "platform/platform.h"
#include "shell/launch.h"
#include "shell/linux/idle/idle_source.h"
#include "shell/linux/idle/inhibit_service.h"

namespace {

// How long a saver has to end after the signal that ends the watcher, before SIGKILL.
constexpr unsigned kChildStopMs = 3000;

std::uint64_t nowMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000u;
}

void say(const std::string& line) { std::fprintf(stderr, "lumivane: %s\n", line.c_str()); }

// The session the watcher guards: its Wayland compositor, else its X display.
std::string sessionName() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x = std::getenv("DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return std::string("wayland:") + wayland;
  return std::string("x11:") + (x != nullptr ? x : "");
}

class Watcher {
 public:
  Watcher(unsigned seconds, std::vector<std::string> saverArguments)
      : idleMicroseconds_(seconds * 1000000ull), saverArguments_(std::move(saverArguments)) {}

  int run(IdleSource& source, std::unique_ptr<InhibitService> service, int signals) {
    source_ = &source;
    source.changed = [this](bool idle) { onIdleChanged(idle); };
    source.heldChanged = [this](bool) { onHeldChanged(held()); };
    if (service != nullptr) service->changed = [this](bool) { onHeldChanged(held()); };
    service_ = std::move(service);
    for (;;) {
      if (!source.flush()) return serverGone();
      pollfd fds[3] = {{signals, POLLIN, 0}, {source.fd(), POLLIN, 0}, {-1, 0, 0}};
      std::uint64_t wake = startAt_;
      if (service_ != nullptr) {
        fds[2] = {service_->fd(), service_->events(), 0};
        if (service_->deadline() < wake) wake = service_->deadline();
      }
      int timeout = -1;
      if (wake != UINT64_MAX) {
        const std::uint64_t now = nowMicroseconds();
        timeout = wake <= now ? 0 : static_cast<int>((wake - now + 999) / 1000);
      }
      if (poll(fds, 3, timeout) < 0) continue;  // EINTR: the loop looks again
      if (fds[0].revents != 0) {
        const platform::SignalsSeen seen = platform::ReadSignals(signals);
        if (seen.stop != 0) stop(seen.stop);
        if (seen.child) reap();
      }
      if (fds[1].revents != 0 && !source.dispatch()) return serverGone();
      if (service_ != nullptr && !service_->process()) {
        say("the session bus went away: inhibits are no longer served");
        service_.reset();
        if (startAt_ == UINT64_MAX && idle_ && armed_) startAt_ = nowMicroseconds() + idleMicroseconds_;
      }
      if (startAt_ != UINT64_MAX && nowMicroseconds() >= startAt_) {
        startAt_ = UINT64_MAX;
        startSaver();
      }
    }
  }

 private:
  bool held() const { return (service_ != nullptr && service_->held()) || source_->held(); }

  void onIdleChanged(bool idle) {
    idle_ = idle;
    startAt_ = UINT64_MAX;
    if (!idle) {
      // Input: the next idle period may start a saver. Not while one runs: a saver starting
      // on X11 resets the server's idle time itself (its full-screen window turns the X
      // screen saver off), which is no one's input. Input that ends it is seen at its end.
      if (child_ == 0) armed_ = true;
      return;
    }
    if (armed_) startSaver();
  }

  void onHeldChanged(bool held) {
    // Released while the session stays idle: the idle time counts from the release.
    startAt_ = !held && idle_ && armed_ ? nowMicroseconds() + idleMicroseconds_ : UINT64_MAX;
  }

  void startSaver() {
    if (!idle_ || !armed_ || held() || child_ > 0) return;
    std::vector<std::string> arguments = {"lumivane", "/s"};
    arguments.insert(arguments.end(), saverArguments_.begin(), saverArguments_.end());
    // By its own path, so that the saver's process is named as this program. The model's
    // progress lines would fill the session's log at every idle period.
    child_ = platform::StartChild(platform::OwnExecutable(), arguments, true);
    if (child_ < 0) {
      say("cannot start the saver");
      child_ = 0;
    }
    armed_ = false;  // one saver per idle period
  }

  void reap() {
    platform::ChildEnd end;
    if (child_ <= 0 || !platform::ReapChild(child_, 0, &end)) return;
    child_ = 0;
    if (end.bySignal) {
      say("the saver ended by signal " + std::to_string(end.value) + " (" + strsignal(end.value) + ")");
    } else {
      armed_ = true;  // a key or a click ended it: the next idle period starts the next one
    }
    // A saver killed while nobody is there waits for input and a new idle period, so a
    // saver that cannot run is not started over and over.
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
  IdleSource* source_ = nullptr;
  std::unique_ptr<InhibitService> service_;
  bool idle_ = false;
  bool armed_ = true;
  pid_t child_ = 0;
  std::uint64_t startAt_ = UINT64_MAX;
};

}  // namespace

std::unique_ptr<IdleSource> OpenIdleSource(unsigned seconds, std::string* why) {
  bool compositor = false;
  std::string wayland;
  if (auto source = OpenWaylandIdleSource(seconds, &wayland, &compositor)) return source;
  if (compositor) {
    std::string gnome;
    if (auto source = OpenGnomeIdleSource(seconds, &gnome)) return source;
    *why = "looked for an idle source: " + wayland + ", and " + gnome;
    return nullptr;
  }
  std::string x11;
  if (auto source = OpenX11IdleSource(seconds, &x11)) return source;
  *why = "looked for an idle source: " + wayland + ", " + x11;
  return nullptr;
}

int RunIdleWatcher(unsigned seconds, const std::vector<std::string>& saverArguments) {
  if (!platform::AcquireInstanceGuard(("idle-watcher@" + sessionName()).c_str())) {
    say("an idle watcher already runs on this session");
    return 0;
  }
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
  std::unique_ptr<InhibitService> service = InhibitService::Start(&why);
  if (!service) {
    say(why + ": watching without the inhibit service");
  } else if (!why.empty()) {
    say(why);
  }
  say("watching " + source->name() + ": the saver starts after " + std::to_string(seconds) + " s idle");
  Watcher watcher(seconds, saverArguments);
  return watcher.run(*source, std::move(service), signals);
}
