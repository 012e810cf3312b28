#include "session/linux/desktop_lock.h"

#include <systemd/sd-bus.h>

namespace session {
namespace {

// GNOME Shell's own name for its shield. org.gnome.ScreenSaver is a relay that the bus starts
// on demand, which would only add a hop, and start a process where there is no GNOME.
constexpr const char* kShield = "org.gnome.Shell.ScreenShield";
constexpr const char* kShieldPath = "/org/gnome/ScreenSaver";
constexpr const char* kShieldInterface = "org.gnome.ScreenSaver";

}  // namespace

DesktopLock::~DesktopLock() {
  shield_.Drop();
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

int DesktopLock::onActiveChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* lock = static_cast<DesktopLock*>(data);
  int active = 0;
  if (lock->shield_.Sent(message) && sd_bus_message_read(message, "b", &active) >= 0 && active != 0) {
    lock->reason_ = "the desktop's screen shield came up";
  }
  return 0;
}

bool DesktopLock::Open() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  sd_bus_set_method_call_timeout(bus, 500000);  // a hung bus must not hold up the saver
  // The rules first, then the questions: a change between the two is not missed.
  sd_bus_match_signal(bus, nullptr, kShield, kShieldPath, kShieldInterface, "ActiveChanged",
                      &DesktopLock::onActiveChanged, this);
  shield_.Follow(bus, kShield);
  bus_ = bus;
  return true;
}

bool DesktopLock::Active() {
  if (bus_ == nullptr || shield_.owner().empty()) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int active = 0;
  // Asked of the owner itself, not of the name, which might change hands meanwhile.
  const bool answered = sd_bus_call_method(bus_, shield_.owner().c_str(), kShieldPath, kShieldInterface, "GetActive", &error,
                                           &reply, "") >= 0 &&
                        sd_bus_message_read(reply, "b", &active) >= 0;
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return answered && active != 0;
}

pollfd DesktopLock::WaitFor() const {
  if (bus_ == nullptr) return {-1, 0, 0};
  return {sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0};
}

const char* DesktopLock::Read() {
  if (bus_ == nullptr) return nullptr;
  int processed = 0;
  while (reason_ == nullptr && (processed = sd_bus_process(bus_, nullptr)) > 0) {
  }
  if (processed < 0) {
    shield_.Drop();
    bus_ = sd_bus_flush_close_unref(bus_);
  }
  return reason_;
}

DesktopLock& SaverDesktopLock() {
  static DesktopLock lock;
  return lock;
}

}  // namespace session
