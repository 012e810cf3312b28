// A desktop that draws its own lock inside its compositor (GNOME Shell, on X11 and Wayland):
// its screen shield's service on the session bus tells when the shield comes up (blanked or
// locked) and whether it is up now. Such a lock is no other client's window or grab: without
// these signs a saver would go on drawing, unseen, under it.
#pragma once

#include <poll.h>

#include "session/linux/bus_sender.h"

namespace session {

class DesktopLock {
 public:
  DesktopLock() = default;
  DesktopLock(const DesktopLock&) = delete;
  DesktopLock& operator=(const DesktopLock&) = delete;
  ~DesktopLock();

  // Connects to the session bus and follows the shield's owner and its ActiveChanged; false
  // where there is no session bus. Asks nothing that would start a service.
  bool Open();
  bool IsOpen() const { return bus_ != nullptr; }
  // Whether the desktop serves its own lock now.
  bool Served() const { return !shield_.owner().empty(); }
  // Asks the shield whether it is up (waits at most half a second for the answer).
  bool Active();
  // What to wait for on the bus (fd -1 once the bus has gone).
  pollfd WaitFor() const;
  // Handles what the bus has sent: why the saver must step aside, or null.
  const char* Read();

 private:
  static int onActiveChanged(sd_bus_message* message, void* data, sd_bus_error* error);

  sd_bus* bus_ = nullptr;
  NameOwner shield_;  // who serves the shield now
  const char* reason_ = nullptr;
};

// The one the full-screen saver opens for its start and keeps for its watch, so that nothing
// said between the two is missed; used by one thread at a time.
DesktopLock& SaverDesktopLock();

}  // namespace session
