// Whom a signal on a D-Bus bus is believed from. The bus daemon hands a signal addressed to a
// connection (a unicast) past every match rule, and sd-bus lets it through a match whose
// sender is a well-known name: on the system bus any local user may address
// "org.freedesktop.login1.Manager.PrepareForSleep" to us. A signal counts only when its sender
// is the unique name that owns the service's well-known name now (asked with GetNameOwner,
// then followed through the bus daemon's NameOwnerChanged), and, for services that broadcast
// it, when nobody addressed it.
#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <string>

namespace session {

// How the service sends the signal listened for: to every subscriber (logind, the session
// manager), or to the connection that asked for it (mutter's idle watches).
enum class Delivery { Broadcast, ToUs };

// Whether a signal from SENDER to DESTINATION (null or empty: a broadcast) is the word of
// OWNER, the unique name that owns the service's name (empty: nobody, so nothing counts).
bool IsOwnersWord(const char* sender, const char* destination, const std::string& owner, Delivery delivery);

// A broadcast of the bus daemon itself (NameOwnerChanged): no client can send under its name.
bool FromBusDaemon(sd_bus_message* message);

// The current owner of one well-known name on one bus.
class NameOwner {
 public:
  NameOwner() = default;
  NameOwner(const NameOwner&) = delete;
  NameOwner& operator=(const NameOwner&) = delete;
  ~NameOwner() { Drop(); }

  // Subscribes to the name's NameOwnerChanged, then asks who owns it (the answer waited for),
  // so that no change in between is missed. False where the bus refused the subscription.
  bool Follow(sd_bus* bus, const char* name);
  // Lets the subscription go (before its bus is closed); nothing counts any more.
  void Drop();
  // Whether MESSAGE, a signal, is the owner's word.
  bool Sent(sd_bus_message* message, Delivery delivery = Delivery::Broadcast) const;
  const std::string& owner() const { return owner_; }
  // Called after each change of owner (to the empty name when the owner left).
  std::function<void(const std::string& owner)> changed;

 private:
  static int onOwnerChanged(sd_bus_message* message, void* data, sd_bus_error* error);

  sd_bus_slot* slot_ = nullptr;
  std::string name_;
  std::string owner_;
};

}  // namespace session
