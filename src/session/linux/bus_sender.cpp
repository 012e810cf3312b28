/*
 * Decides whether a D-Bus signal came from the unique name that owns a well-known name now.
 * NameOwner::Follow first adds a match for the bus daemon's NameOwnerChanged on that name and then
 * asks GetNameOwner, so the owner is known at once and kept current by onOwnerChanged, which also
 * calls changed. Sent and FromBusDaemon both end in IsOwnersWord.
 */
#include "session/linux/bus_sender.h"

#include <cstring>

namespace session {
namespace {
constexpr const char* kBusDaemon = "org.freedesktop.DBus";
}  // namespace

bool IsOwnersWord(const char* sender, const char* destination, const std::string& owner, Delivery delivery) {
  // An empty owner matches nothing, so after Drop, or while the name has no owner, every signal is
  // refused.
  if (owner.empty() || sender == nullptr || owner != sender) return false;
  const bool broadcast = destination == nullptr || *destination == '\0';
  // A broadcast service's signal counts only when unaddressed: a PrepareForSleep whose destination
  // is our own unique name is refused.
  return broadcast || delivery == Delivery::ToUs;
}

bool FromBusDaemon(sd_bus_message* message) {
  // The daemon writes every client's own unique name as its sender: this one is its own.
  return IsOwnersWord(sd_bus_message_get_sender(message), sd_bus_message_get_destination(message), kBusDaemon,
                      Delivery::Broadcast);
}

bool NameOwner::Follow(sd_bus* bus, const char* name) {
  Drop();
  name_ = name;
  const std::string rule = std::string("type='signal',sender='") + kBusDaemon +
                           "',path='/org/freedesktop/DBus',interface='org.freedesktop.DBus',"
                           "member='NameOwnerChanged',arg0='" + name + "'";
  // The match is added before the question, so a change of owner arriving while GetNameOwner is
  // pending still reaches onOwnerChanged.
  if (sd_bus_add_match(bus, &slot_, rule.c_str(), &NameOwner::onOwnerChanged, this) < 0) return false;
  sd_bus_message* reply = nullptr;
  const char* unique = nullptr;
  // An error (NameHasNoOwner) leaves nobody as the owner.
  if (sd_bus_call_method(bus, kBusDaemon, "/org/freedesktop/DBus", kBusDaemon, "GetNameOwner", nullptr, &reply, "s",
                         name) >= 0 &&
      sd_bus_message_read(reply, "s", &unique) >= 0 && unique != nullptr) {
    owner_ = unique;
  }
  // The reply stays null when the call failed, and unref accepts null.
  sd_bus_message_unref(reply);
  return true;
}

void NameOwner::Drop() {
  slot_ = sd_bus_slot_unref(slot_);
  owner_.clear();
}

bool NameOwner::Sent(sd_bus_message* message, Delivery delivery) const {
  return IsOwnersWord(sd_bus_message_get_sender(message), sd_bus_message_get_destination(message), owner_, delivery);
}

int NameOwner::onOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* self = static_cast<NameOwner*>(data);
  if (!FromBusDaemon(message)) return 0;
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  // Changes for any name other than the followed one are ignored.
  if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0 || self->name_ != name) return 0;
  // An empty new owner means the name was released, after which Sent refuses everything until a
  // new owner appears.
  self->owner_ = after;
  if (self->changed) self->changed(self->owner_);
  return 0;
}

}  // namespace session
