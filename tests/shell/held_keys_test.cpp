// Which key events end the X11 saver: the key that started it (held at the start) never does,
// with its repeats and its release, whoever its release went to; any other key does.
#include "shell/linux/held_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kRelease = 0, kPress = 1, kRepeat = 2;
constexpr int kF9 = 75, kQ = 24;

void SetDown(HeldKeys::Keymap keymap, std::vector<int> keycodes) {
  for (int i = 0; i < 32; ++i) keymap[i] = 0;
  for (int keycode : keycodes) keymap[keycode / 8] = static_cast<char>(keymap[keycode / 8] | (1 << (keycode % 8)));
}

// One step: a look at the keymap with these keys down, or a key event and whether it ends.
struct Step {
  enum Kind { Look, Key } kind;
  std::vector<int> down;  // Look
  int keycode = 0;        // Key
  int action = 0;
  bool ends = false;
};
Step look(std::vector<int> down) { return {Step::Look, down, 0, 0, false}; }
Step key(int keycode, int action, bool ends) { return {Step::Key, {}, keycode, action, ends}; }

struct HeldCase {
  std::string name;
  std::vector<int> downAtStart;
  std::vector<Step> steps;
};

class HeldKeysCases : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldKeysCases, EndsOnlyOnTheUsersOwnKey) {
  const HeldCase& c = GetParam();
  HeldKeys keys;
  HeldKeys::Keymap keymap;
  SetDown(keymap, c.downAtStart);
  keys.Start(keymap);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    if (step.kind == Step::Look) {
      SetDown(keymap, step.down);
      keys.Look(keymap);
    } else {
      EXPECT_EQ(keys.Ends(step.keycode, step.action), step.ends) << "step " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HeldKeysCases,
    testing::Values(
        HeldCase{"NothingHeldEveryEventEnds", {}, {key(kQ, kRelease, true)}},
        HeldCase{"NothingHeldAPressEnds", {}, {key(kQ, kPress, true)}},
        HeldCase{"HeldKeyRepeatsAndReleaseDoNotEnd",
                 {kF9},
                 {key(kF9, kPress, false), key(kF9, kRepeat, false), key(kF9, kRepeat, false),
                  key(kF9, kRelease, false), key(kF9, kPress, true)}},
        HeldCase{"AnotherKeyEndsWhileOneIsHeld", {kF9}, {key(kF9, kRepeat, false), key(kQ, kPress, true)}},
        // The binding's grab took the release: the keymap alone says the key is up.
        HeldCase{"ReleaseSeenOnlyInTheKeymap",
                 {kF9},
                 {key(kF9, kRepeat, false), look({}), key(kF9, kPress, true)}},
        // The release was already queued when the keymap said the key is up.
        HeldCase{"LateReleaseAfterTheLookDoesNotEnd",
                 {kF9},
                 {look({}), key(kF9, kRelease, false), key(kF9, kPress, true)}},
        HeldCase{"ReleaseLongAfterTheLookEnds", {kF9}, {look({}), look({}), key(kF9, kRelease, true)}},
        HeldCase{"StillDownStaysHeld", {kF9}, {look({kF9}), look({kF9}), key(kF9, kRepeat, false)}},
        HeldCase{"OutOfRangeKeycodeEnds", {kF9}, {key(-1, kPress, true), key(300, kPress, true)}}),
    [](const testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

}  // namespace
