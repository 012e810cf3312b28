// GNOME on Wayland: mutter's org.gnome.Mutter.IdleMonitor on the session bus. An idle watch
// fires each time the idle time reaches the limit; a user-active watch fires once, at the
// next input, and is then gone. (gnome-session's idle inhibitors are the watcher's
// SessionInhibitors, on every desktop.)
#include <poll.h>
#include <systemd/sd-bus.h>

#include <cstdint>

#include "session/linux/bus_sender.h"
#include "session/linux/idle/idle_source.h"

namespace {

constexpr const char* kMonitor = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr int kMessagesPerTurn = 32;

class GnomeIdleSource : public IdleSource {
 public:
  explicit GnomeIdleSource(sd_bus* bus) : bus_(bus) {}
  ~GnomeIdleSource() override {
    slot_ = sd_bus_slot_unref(slot_);
    monitor_.Drop();
    sd_bus_flush_close_unref(bus_);
  }

  std::string name() const override { return "GNOME (org.gnome.Mutter.IdleMonitor)"; }
  int fd() const override { return sd_bus_get_fd(bus_); }
  // Messages that came in during a call that waited for its answer are queued already, and
  // the descriptor will not wake the loop for them: they are handled here, before it waits.
  bool flush() override { return dispatch() && sd_bus_flush(bus_) >= 0; }
  bool dispatch() override {
    // A bounded share per turn, as for the inhibit service's bus.
    busy_ = false;
    for (int handled = 0; handled < kMessagesPerTurn; ++handled) {
      const int r = sd_bus_process(bus_, nullptr);
      if (r < 0 || monitorGone_) return false;
      if (r == 0) return true;
    }
    busy_ = true;
    return true;
  }
  bool busy() const override { return busy_; }

  bool start(unsigned seconds, std::string* why) {
    // Subscribed before the watches exist, so no firing is missed.
    sd_bus_match_signal(bus_, &slot_, kMonitor, kMonitorPath, kMonitor, "WatchFired", &GnomeIdleSource::onFired,
                        this);
    // The compositor gone: the session with it.
    monitor_.changed = [this](const std::string& owner) { monitorGone_ = monitorGone_ || owner.empty(); };
    monitor_.Follow(bus_, kMonitor);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_call_method(bus_, kMonitor, kMonitorPath, kMonitor, "AddIdleWatch", &error, &reply, "t",
                               static_cast<std::uint64_t>(seconds) * 1000u);
    if (r >= 0) r = sd_bus_message_read(reply, "u", &idleWatch_);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (r < 0) {
      *why = "no GNOME idle monitor (org.gnome.Mutter.IdleMonitor)";
      return false;
    }
    return true;
  }

 private:
  static int onFired(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* source = static_cast<GnomeIdleSource*>(data);
    // mutter addresses each firing to the watch's owner: the sender is what tells it from
    // another program's.
    if (!source->monitor_.Sent(message, session::Delivery::ToUs)) return 0;
    std::uint32_t id = 0;
    if (sd_bus_message_read(message, "u", &id) < 0) return 0;
    if (id == source->idleWatch_) {
      // Idle: the next input is what to wait for now.
      source->addActiveWatch();
      if (source->changed) source->changed(true);
    } else if (id == source->activeWatch_ && id != 0) {
      source->activeWatch_ = 0;  // a user-active watch fires once
      if (source->changed) source->changed(false);
      if (source->input) source->input(false);  // mutter's own input, no client's reset
    }
    return 0;
  }

  void addActiveWatch() {
    // Asked without waiting for the answer: the watch's number comes in the reply, and a
    // firing can only come after it.
    sd_bus_call_method_async(bus_, nullptr, kMonitor, kMonitorPath, kMonitor, "AddUserActiveWatch",
                             &GnomeIdleSource::onActiveWatch, this, "");
  }
  static int onActiveWatch(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto* source = static_cast<GnomeIdleSource*>(data);
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "u", &source->activeWatch_) < 0) {
      source->activeWatch_ = 0;
    }
    return 0;
  }

  sd_bus* bus_;
  sd_bus_slot* slot_ = nullptr;
  session::NameOwner monitor_;
  std::uint32_t idleWatch_ = 0;
  std::uint32_t activeWatch_ = 0;
  bool monitorGone_ = false;
  bool busy_ = false;  // messages left for the next turn
};

}  // namespace

std::unique_ptr<IdleSource> OpenGnomeIdleSource(unsigned seconds, std::string* why) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    *why = "no GNOME idle monitor (no session bus)";
    return nullptr;
  }
  auto source = std::make_unique<GnomeIdleSource>(bus);
  if (!source->start(seconds, why)) return nullptr;
  return source;
}
