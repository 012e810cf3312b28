// Wayland: the signs of the session's screen locker, which always wins. The saver finds it
// only by what the compositor tells every client about the saver's own surfaces: it never
// asks for the input inhibitor or a session lock, whose one holder a locker must be (a saver
// that took either, even for a moment to look, would make a locker starting in that moment
// fail). The signs:
//   - the keyboard or the pointer leaves every surface of ours and does not come back within
//     kSettle: the compositor gave it to another client (phoc and most compositors keep it
//     from us while swaylock holds the input; sway 1.7 takes the pointer);
//   - the keyboard leaves one of our surfaces and comes straight back to it (a bounce): sway
//     1.7 does that when swaylock takes the input (it gives the oldest exclusive overlay the
//     keyboard again whoever holds the input), and also when a window opens. The saver then
//     renews its surfaces: new ones lie below every overlay made before them, a locker's
//     included, so the compositor hands the keyboard to the locker once the old ones go, and
//     the first sign tells. Under a window that opened, the keyboard comes to the new surfaces
//     and the saver goes on;
//   - a keyboard that comes to the seat must reach one of our surfaces within kKeyboardWait;
//     once the picture shows, its first arrival counts as a bounce.
//   - on a compositor that offers the session-lock protocol (ext-session-lock-v1): every
//     surface of ours that has drawn waits kFramesWithheld for its frame. While a lock holds,
//     such a compositor shows no other client's surfaces and sends them no frames, and that
//     is all it tells a client with no keyboard or pointer on the seat.
// On a compositor without it and with no keyboard and no pointer on the seat nothing is told:
// the saver draws until a device comes.
#pragma once

#include <chrono>

struct wl_surface;

namespace session::wayland {

using Clock = std::chrono::steady_clock;

// A device that left our surfaces may come back to another of them (the compositor passes
// focus among our outputs' surfaces in separate rounds): only this long an absence is a sign.
constexpr std::chrono::milliseconds kSettle{50};
// How long a keyboard has to reach one of our surfaces, at the start and after it came to the
// seat; compositors here give it within a round trip.
constexpr std::chrono::milliseconds kKeyboardWait{500};
// How long every drawn surface of ours may wait for its frame before a compositor with the
// session-lock protocol is taken to be locked: a frame is due within one refresh (17 ms at
// 60 Hz), and a lock must win well within half a second of its start.
constexpr std::chrono::milliseconds kFramesWithheld{300};

// The seat's focus on the saver's surfaces, told event by event as the compositor sends them
// (a surface of ours that is gone comes as null), and what it means.
class LockerSigns {
 public:
  // A keyboard came to the seat, at NOW; PICTURE_SHOWS: a surface of ours has drawn.
  void KeyboardCame(bool pictureShows, Clock::time_point now);
  void KeyboardWent();
  void KeyboardEntered(const wl_surface* surface);
  void KeyboardLeft(const wl_surface* surface);
  void PointerEntered(const wl_surface* surface);
  void PointerLeft(const wl_surface* surface);
  void PointerWent();

  bool HasKeyboard() const { return hasKeyboard_; }
  // Whether the keyboard has been on one of our surfaces since it came.
  bool KeyboardReached() const { return keyboard_.held; }
  // The start's own wait for the keyboard has been answered: no later deadline for it.
  void StopAwaitingKeyboard() { keyboardAwaitedUntil_ = Clock::time_point::max(); }

  // The compositor offers ext-session-lock-v1 (the saver never binds it).
  void NoteSessionLockOffered() { sessionLockOffered_ = true; }
  bool SessionLockOffered() const { return sessionLockOffered_; }
  // Since when every surface of ours that has drawn has waited for its frame (the latest of
  // their requests), or time_point::max() when one has its frame or none has drawn.
  void FramesAwaitedSince(Clock::time_point since) { framesAwaitedSince_ = since; }

  // True once after a bounce: the saver's surfaces should be renewed.
  bool TakeBounce();
  // After each round of events: why the saver must step aside (a phrase), or null.
  // RESTACKING: new surfaces are on their way below a possible locker's, and the compositor
  // may pass the keyboard on only once the old ones are gone.
  const char* Reason(Clock::time_point now, bool restacking);
  // How long the saver may wait for events before Reason must look again (-1: no limit).
  int PollTimeout(Clock::time_point now) const;

 private:
  bool framesWithheld(Clock::time_point now) const;

  struct Focus {
    const wl_surface* surface = nullptr;
    bool held = false;  // has been on one of ours since the device came
    bool Lost() const { return held && surface == nullptr; }
  };
  Focus keyboard_;
  Focus pointer_;
  bool hasKeyboard_ = false;
  bool bounced_ = false;
  const wl_surface* keyboardLastLeft_ = nullptr;
  bool keyboardFresh_ = false;  // came while the picture shows, and reached none of ours yet
  bool sessionLockOffered_ = false;
  Clock::time_point framesAwaitedSince_ = Clock::time_point::max();
  Clock::time_point keyboardAwaitedUntil_ = Clock::time_point::max();
  // When our surfaces last lost a device that held them, while no other of ours has it.
  Clock::time_point focusLostAt_ = Clock::time_point::max();
};

}  // namespace session::wayland
