// logind's word that the session is about to lock (loginctl lock-session, a lid, a desktop's
// lock command) or that the system is going to sleep: a saver steps aside for either, on X11
// and Wayland alike, so that the session's locker gets the screen.
#pragma once

#include <poll.h>

#include "session/linux/bus_sender.h"

namespace session {

class LogindSignals {
 public:
  LogindSignals() = default;
  LogindSignals(const LogindSignals&) = delete;
  LogindSignals& operator=(const LogindSignals&) = delete;
  ~LogindSignals();

  // Subscribes to this session's Lock and the system's PrepareForSleep on the system bus;
  // false where there is no system bus. Asking which session is ours waits at most half a
  // second for an answer. Only logind's own broadcasts count: any local user may send a
  // signal of that name, or address one to us.
  bool Open();
  // What to wait for on the bus (fd -1 once the bus has gone).
  pollfd WaitFor() const;
  // Handles what the bus has sent: why the saver must step aside, or null. A bus that went
  // away is let go; the other signs still hold.
  const char* Read();

 private:
  static int onMessage(sd_bus_message* message, void* data, sd_bus_error* error);

  sd_bus* bus_ = nullptr;
  NameOwner logind_;
  const char* reason_ = nullptr;
};

}  // namespace session
