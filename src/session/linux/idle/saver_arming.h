// Whether the idle watcher may start a saver at the next idle period, and when it gives up on
// a saver that outlives a key or a click. Only input the watcher has seen itself arms it: a
// saver's end proves nothing, since a saver also ends by itself (a locker came, the screen was
// blanked) while nobody is there, and one started again would only end again.
#pragma once

#include <cstdint>

class SaverArming {
 public:
  // Microseconds on one monotonic clock throughout.
  static constexpr std::uint64_t kNever = UINT64_MAX;
  // A saver still running this long after a key or a click is stuck (a stopped process, a
  // frame that never returns from the driver) and holds the keyboard: it is killed.
  static constexpr std::uint64_t kStuckAfter = 2000000;
  // The X server's idle time goes back by itself while a saver starts (its full-screen window
  // turns the server's own screen saver off) and the news may come after the saver's end: a
  // fall of the idle time counts as input only this long after the last saver ended.
  static constexpr std::uint64_t kSettle = 1000000;

  bool armed() const { return armed_; }
  bool running() const { return running_; }
  // What input must be looked for one by one: any, while nothing has armed the next saver;
  // keys and clicks, while a running saver has had none.
  bool wantsMoves() const { return !armed_; }
  bool wantsPresses() const { return !armed_ || (running_ && killAt_ == kNever); }
  // When the running saver is killed; kNever while it has had no key or click.
  std::uint64_t killAt() const { return killAt_; }

  void started(std::uint64_t) {
    running_ = true;
    armed_ = false;  // one saver per idle period
    killAt_ = kNever;
  }
  void ended(std::uint64_t now) {
    running_ = false;
    endedAt_ = now;
    killAt_ = kNever;
  }
  // Input the watcher saw itself: a key or a click (PRESS), or a move. Each arms the next saver.
  void input(std::uint64_t now, bool press) {
    armed_ = true;
    if (running_ && press && killAt_ == kNever) killAt_ = now + kStuckAfter;
  }
  // The session's idle time fell back without input seen: a client's reset ("xset s reset",
  // a video player's heartbeat), or a starting saver's own.
  void idleReset(std::uint64_t now) {
    if (!running_ && (endedAt_ == kNever || now >= endedAt_ + kSettle)) armed_ = true;
  }

 private:
  bool armed_ = true;  // a watcher started in an idle session starts the saver at once
  bool running_ = false;
  std::uint64_t endedAt_ = kNever;
  std::uint64_t killAt_ = kNever;
};
