// X11: the saver is a picture, never a guard. It does not start over a locked or dark screen
// (session::ScreenIsFree), and once it runs it ends at the first sign that a locker is taking
// the screen or that the screen went dark. Lockers give up when they cannot grab the keyboard
// within a second or less (slock after 0.6 s), so the signs are watched on a connection and a
// thread of their own, not between frames.
#pragma once

namespace session::x11 {

// Once the saver's windows stand and hold the input, when ScreenIsFree has opened the watch:
// from now on the watch's thread ends the process at the first sign. OWN_CLIENT: the resource
// base of the saver's own windows.
void WatchForLockers(unsigned long ownClient);

}  // namespace session::x11
