// The keys that were already down when the saver took the keyboard: the key binding that
// started it is still held, its repeats keep coming and its release comes last. None of them
// is the user's wish to end the run; a key pressed after the start is.
#pragma once

#include <bitset>

class HeldKeys {
 public:
  // A keymap as the X server reports it (XQueryKeymap): 32 bytes, one bit per keycode.
  using Keymap = char[32];

  // At the start: every key down now is held.
  void Start(const Keymap keymap);
  // Now and then, with the keymap of now: a held key that is up again was released, whether
  // its release came to the saver or to another program (a grab of the binding's). Its
  // release event may still be on the way: that is ignored until the next look.
  void Look(const Keymap keymap);
  // Whether a key event ends the run; ACTION as GLFW's: 0 release, 1 press, 2 repeat.
  bool Ends(int keycode, int action);
  // Whether any key needs looking at.
  bool Any() const { return held_.any() || released_.any(); }

 private:
  static bool Down(const Keymap keymap, int keycode) { return (keymap[keycode / 8] >> (keycode % 8)) & 1; }
  std::bitset<256> held_;      // down since the start, no release seen
  std::bitset<256> released_;  // seen up by the last look, its release event maybe still coming
};
