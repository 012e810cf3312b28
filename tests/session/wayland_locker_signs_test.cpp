// The Wayland locker's signs over sequences of focus events as compositors send them: focus
// passing between our outputs' surfaces is no sign; a device that leaves them all is, once it
// stays away; a keyboard that leaves a surface and comes straight back to it is a bounce; on a
// compositor with the session-lock protocol, frames withheld from every drawn surface are.
#include "session/linux/wayland/locker_signs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

namespace {

using session::wayland::Clock;
using session::wayland::LockerSigns;
using std::chrono::milliseconds;

int gSurfaces[2];
const wl_surface* const A = reinterpret_cast<const wl_surface*>(&gSurfaces[0]);
const wl_surface* const B = reinterpret_cast<const wl_surface*>(&gSurfaces[1]);
const wl_surface* const Gone = nullptr;  // a surface of ours that went

enum class Event {
  KeyboardCame,
  KeyboardCameOverPicture,
  KeyboardWent,
  KeyEnter,
  KeyLeave,
  PtrEnter,
  PtrLeave,
  FramesAwaited,  // every drawn surface has asked for its frame, the last of them now
  FrameCame,      // one of them has its frame
};
struct Step {
  int atMs;
  Event event;
  const wl_surface* surface = nullptr;
};
struct SignCase {
  const char* name;
  std::vector<Step> steps;
  int judgedAtMs;          // when Reason is asked (after each step, and then)
  bool restacking;         // new surfaces on their way while it is asked
  bool bounce;             // a bounce was seen
  const char* reasonWord;  // a word of the reason, or null for none
  bool sessionLock = false;  // the compositor offers ext-session-lock-v1
};

const std::vector<SignCase> kCases = {
    {"focus passes between our outputs",
     {{0, Event::KeyboardCame}, {1, Event::KeyEnter, A}, {10, Event::KeyLeave, A}, {30, Event::KeyEnter, B}},
     500,
     false,
     false,
     nullptr},
    {"keyboard away from every surface",
     {{0, Event::KeyboardCame}, {1, Event::KeyEnter, A}, {10, Event::KeyLeave, A}},
     61,
     false,
     false,
     "keyboard"},
    {"keyboard away, not yet settled",
     {{0, Event::KeyboardCame}, {1, Event::KeyEnter, A}, {10, Event::KeyLeave, A}},
     40,
     false,
     false,
     nullptr},
    {"keyboard away while surfaces renew",
     {{0, Event::KeyboardCame}, {1, Event::KeyEnter, A}, {10, Event::KeyLeave, A}},
     400,
     true,
     false,
     nullptr},
    {"keyboard back to the same surface",
     {{0, Event::KeyboardCame}, {1, Event::KeyEnter, A}, {10, Event::KeyLeave, A}, {12, Event::KeyEnter, A}},
     500,
     false,
     true,
     nullptr},
    {"our surface went and the keyboard came to the new one",
     {{0, Event::KeyboardCame}, {1, Event::KeyEnter, A}, {10, Event::KeyLeave, Gone}, {12, Event::KeyEnter, B}},
     500,
     false,
     false,
     nullptr},
    {"pointer taken", {{0, Event::PtrEnter, A}, {10, Event::PtrLeave, A}}, 61, false, false, "pointer"},
    {"pointer's surface went", {{0, Event::PtrEnter, A}, {10, Event::PtrLeave, Gone}}, 500, false, false, nullptr},
    {"pointer never on ours", {{0, Event::PtrLeave, A}}, 500, false, false, nullptr},
    {"new keyboard never reaches us", {{0, Event::KeyboardCame}}, 500, false, false, "new keyboard"},
    {"new keyboard, still in time", {{0, Event::KeyboardCame}}, 499, false, false, nullptr},
    {"new keyboard reaches us over the picture",
     {{0, Event::KeyboardCameOverPicture}, {5, Event::KeyEnter, A}},
     600,
     false,
     true,
     nullptr},
    {"new keyboard reaches us before the picture",
     {{0, Event::KeyboardCame}, {5, Event::KeyEnter, A}},
     600,
     false,
     false,
     nullptr},
    {"keyboard left the seat",
     {{0, Event::KeyboardCame}, {1, Event::KeyEnter, A}, {10, Event::KeyboardWent}},
     600,
     false,
     false,
     nullptr},
    {"frames withheld under a session lock", {{0, Event::FramesAwaited}}, 300, false, false, "screen lock", true},
    {"frames withheld, not yet long", {{0, Event::FramesAwaited}}, 299, false, false, nullptr, true},
    {"frames withheld, no session-lock protocol", {{0, Event::FramesAwaited}}, 5000, false, false, nullptr, false},
    {"frames withheld while surfaces renew", {{0, Event::FramesAwaited}}, 1000, true, false, nullptr, true},
    {"a frame came in time",
     {{0, Event::FramesAwaited}, {200, Event::FrameCame}},
     1000,
     false,
     false,
     nullptr,
     true},
    {"frames awaited again after a frame",
     {{0, Event::FramesAwaited}, {200, Event::FrameCame}, {210, Event::FramesAwaited}},
     509,
     false,
     false,
     nullptr,
     true},
};

class LockerSignsTest : public testing::TestWithParam<SignCase> {};

TEST_P(LockerSignsTest, TellsALockerFromOurOwnFocus) {
  const SignCase& c = GetParam();
  const Clock::time_point t0 = Clock::now();
  LockerSigns signs;
  if (c.sessionLock) signs.NoteSessionLockOffered();
  bool bounced = false;
  for (const Step& step : c.steps) {
    const Clock::time_point at = t0 + milliseconds(step.atMs);
    switch (step.event) {
      case Event::KeyboardCame: signs.KeyboardCame(false, at); break;
      case Event::KeyboardCameOverPicture: signs.KeyboardCame(true, at); break;
      case Event::KeyboardWent: signs.KeyboardWent(); break;
      case Event::KeyEnter: signs.KeyboardEntered(step.surface); break;
      case Event::KeyLeave: signs.KeyboardLeft(step.surface); break;
      case Event::PtrEnter: signs.PointerEntered(step.surface); break;
      case Event::PtrLeave: signs.PointerLeft(step.surface); break;
      case Event::FramesAwaited: signs.FramesAwaitedSince(at); break;
      case Event::FrameCame: signs.FramesAwaitedSince(Clock::time_point::max()); break;
    }
    // The loop asks after every round of events.
    bounced = signs.TakeBounce() || bounced;
    EXPECT_EQ(signs.Reason(at, c.restacking), nullptr) << "at " << step.atMs << " ms";
  }
  EXPECT_EQ(bounced, c.bounce);
  EXPECT_FALSE(signs.TakeBounce()) << "a bounce is told once";
  const char* reason = signs.Reason(t0 + milliseconds(c.judgedAtMs), c.restacking);
  if (c.reasonWord == nullptr) {
    EXPECT_EQ(reason, nullptr) << reason;
  } else {
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find(c.reasonWord), std::string::npos) << reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, LockerSignsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SignCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// The loop sleeps no longer than the next moment a sign could ripen.
TEST(LockerSignsTest, PollTimeoutWakesWhenASignRipens) {
  const Clock::time_point t0 = Clock::now();
  LockerSigns signs;
  EXPECT_EQ(signs.PollTimeout(t0), -1);
  signs.KeyboardCame(false, t0);
  EXPECT_EQ(signs.PollTimeout(t0), 500);
  signs.KeyboardEntered(A);
  EXPECT_EQ(signs.PollTimeout(t0), -1);
  signs.KeyboardLeft(A);
  EXPECT_EQ(signs.Reason(t0 + milliseconds(20), false), nullptr);  // the absence starts counting
  EXPECT_EQ(signs.PollTimeout(t0 + milliseconds(20)), 50);
  EXPECT_EQ(signs.PollTimeout(t0 + milliseconds(100)), 0);
}

TEST(LockerSignsTest, PollTimeoutWakesWhenWithheldFramesRipen) {
  const Clock::time_point t0 = Clock::now();
  LockerSigns signs;
  signs.FramesAwaitedSince(t0);
  EXPECT_EQ(signs.PollTimeout(t0), -1) << "without the session-lock protocol frames tell nothing";
  signs.NoteSessionLockOffered();
  EXPECT_EQ(signs.PollTimeout(t0 + milliseconds(100)), 200);
}

}  // namespace
