#include "shell/linux/held_keys.h"

void HeldKeys::Start(const Keymap keymap) {
  held_.reset();
  released_.reset();
  for (int keycode = 0; keycode < 256; ++keycode) held_[keycode] = Down(keymap, keycode);
}

void HeldKeys::Look(const Keymap keymap) {
  // A release met in the last look has arrived by now if it ever comes to the saver.
  released_.reset();
  for (int keycode = 0; keycode < 256; ++keycode) {
    if (held_[keycode] && !Down(keymap, keycode)) {
      held_[keycode] = false;
      released_[keycode] = true;
    }
  }
}

bool HeldKeys::Ends(int keycode, int action) {
  if (keycode < 0 || keycode >= 256) return true;
  constexpr int kRelease = 0;
  if (held_[keycode]) {
    if (action == kRelease) held_[keycode] = false;
    return false;
  }
  if (released_[keycode] && action == kRelease) {
    released_[keycode] = false;
    return false;
  }
  // Pressed after the start (or again after its release): the user's own key.
  released_[keycode] = false;
  return true;
}
