#include "session/linux/wayland/locker_signs.h"

#include <algorithm>

namespace session::wayland {

void LockerSigns::KeyboardCame(bool pictureShows, Clock::time_point now) {
  hasKeyboard_ = true;
  keyboard_ = {};
  keyboardLastLeft_ = nullptr;
  // Once the picture shows, the keyboard's first arrival is checked as a bounce is: a
  // compositor that gives it to our older overlay over a locker's is told apart by renewing.
  keyboardFresh_ = pictureShows;
  keyboardAwaitedUntil_ = now + kKeyboardWait;
}

void LockerSigns::KeyboardWent() {
  hasKeyboard_ = false;
  keyboard_ = {};
  keyboardAwaitedUntil_ = Clock::time_point::max();
}

void LockerSigns::KeyboardEntered(const wl_surface* surface) {
  if (surface == nullptr) return;
  if (keyboardFresh_ || (surface == keyboardLastLeft_ && keyboard_.surface == nullptr)) bounced_ = true;
  keyboardFresh_ = false;
  keyboard_ = {surface, true};
  keyboardLastLeft_ = nullptr;
  keyboardAwaitedUntil_ = Clock::time_point::max();
}

void LockerSigns::KeyboardLeft(const wl_surface* surface) {
  // A surface of ours that is gone (an output unplugged, a surface renewed) comes as null:
  // nobody took anything, though the keyboard must come back to another one of ours.
  keyboardLastLeft_ = surface;
  keyboard_.surface = nullptr;
}

void LockerSigns::PointerEntered(const wl_surface* surface) {
  if (surface != nullptr) pointer_ = {surface, true};
}

void LockerSigns::PointerLeft(const wl_surface* surface) {
  pointer_.surface = nullptr;
  // Our own surface gone: the compositor need not bring the pointer to the next one until it moves.
  if (surface == nullptr) pointer_.held = false;
}

void LockerSigns::PointerWent() { pointer_ = {}; }

bool LockerSigns::TakeBounce() {
  const bool bounced = bounced_;
  bounced_ = false;
  return bounced;
}

bool LockerSigns::framesWithheld(Clock::time_point now) const {
  return sessionLockOffered_ && framesAwaitedSince_ != Clock::time_point::max() &&
         now - framesAwaitedSince_ >= kFramesWithheld;
}

const char* LockerSigns::Reason(Clock::time_point now, bool restacking) {
  if (hasKeyboard_ && keyboard_.surface == nullptr && now >= keyboardAwaitedUntil_) {
    return "another program has the new keyboard, as a screen locker does";
  }
  // Surfaces on their way are drawn but not yet shown: nothing to judge until they are.
  if (!restacking && framesWithheld(now)) {
    return "the compositor stopped showing the saver, as it does under a screen lock";
  }
  const bool gone = (keyboard_.Lost() || pointer_.Lost()) && !restacking;
  if (!gone) {
    focusLostAt_ = Clock::time_point::max();
    return nullptr;
  }
  if (focusLostAt_ == Clock::time_point::max()) focusLostAt_ = now;
  if (now - focusLostAt_ < kSettle) return nullptr;
  return keyboard_.Lost() ? "another program took the keyboard, as a screen locker does"
                          : "another program took the pointer, as a screen locker does";
}

int LockerSigns::PollTimeout(Clock::time_point now) const {
  Clock::time_point next = keyboardAwaitedUntil_;
  if (focusLostAt_ != Clock::time_point::max()) next = std::min(next, focusLostAt_ + kSettle);
  if (sessionLockOffered_ && framesAwaitedSince_ != Clock::time_point::max()) {
    next = std::min(next, framesAwaitedSince_ + kFramesWithheld);
  }
  if (next == Clock::time_point::max()) return -1;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, 1000));
}

}  // namespace session::wayland
