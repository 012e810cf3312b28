#include "session/saver_watch.h"

// The secure desktop of a locked Windows session is out of every program's reach, and the
// system ends a saver that stops answering.
namespace session {
bool ScreenIsFree() { return true; }
bool DesktopLocksItself() { return false; }
void WatchForReasonsToEnd(unsigned long) {}
void FrameShown() {}
}  // namespace session
