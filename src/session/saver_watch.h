// What the session asks of a full-screen saver, whatever draws it: the screen locker always
// wins, and a saver that no longer draws never keeps the keyboard. The saver tells the
// session's watchers when it shows and when it has shown a frame; they end the process with 0,
// after one line on standard error, when it must stop.
#pragma once

namespace session {

// X11, before any window opens: false, after one line on standard error, when a locker already
// holds the screen, the desktop has locked itself, or nobody can see it (blanked, monitors
// powered down); the saver then does not start. True elsewhere.
bool ScreenIsFree();

// After ScreenIsFree: whether the desktop draws its own lock inside its compositor (GNOME
// Shell). Such a desktop takes the keyboard for its lock once and gives up when another client
// holds it: the saver then takes the input focus, never a grab, and its shield's signs end the
// saver.
bool DesktopLocksItself();

// Once the saver shows: from now on the process ends with 0 as soon as the session locks or
// the system goes to sleep (logind), the desktop's own shield comes up, no frame has been shown for 5 s (20 s for the first), or,
// on X11 after ScreenIsFree, a locker takes the screen or the screen goes dark.
// ownX11Client: the X client resource base of the saver's own windows, whose windows and
// grabs are never a sign (0 where the saver has no X windows).
void WatchForReasonsToEnd(unsigned long ownX11Client);

// After each frame shown: the deadline moves on, and an idle watcher hears that the saver lives.
void FrameShown();

}  // namespace session
