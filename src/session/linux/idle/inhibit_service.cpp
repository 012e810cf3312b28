#include "session/linux/idle/inhibit_service.h"

#include <poll.h>
#include <sys/random.h>
#include <systemd/sd-bus.h>

#include <cstring>
#include <random>
#include <vector>

#include "session/linux/bus_sender.h"

namespace {
constexpr const char* kName = "org.freedesktop.ScreenSaver";
// Where clients call it: the freedesktop path, and the short one that older KDE and some
// players use.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
}  // namespace

std::unique_ptr<InhibitService> InhibitService::Start(std::string* why) {
  sd_bus* bus = nullptr;
  const int opened = sd_bus_open_user(&bus);
  if (opened < 0) {
    *why = std::string("no session bus (") + std::strerror(-opened) + ")";
    return nullptr;
  }
  std::unique_ptr<InhibitService> service(new InhibitService);
  service->bus_ = bus;
  static const sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ss", "u", &InhibitService::onInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("UnInhibit", "u", "", &InhibitService::onUnInhibit, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};
  for (int i = 0; i < 2; ++i) {
    if (sd_bus_add_object_vtable(bus, &service->slots_[i], kPaths[i], kName, kVtable, service.get()) < 0) {
      *why = "the session bus refused our object";
      return service;
    }
  }
  // Every client that leaves the bus: its cookies go with it. Subscribed before the name is
  // taken, so no client's departure can come before we listen.
  sd_bus_match_signal(bus, &service->slots_[2], "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "NameOwnerChanged", &InhibitService::onOwnerChanged, service.get());
  // In the name's queue when another program has it: the bus hands it over when that
  // program leaves (NameOwnerChanged then names us).
  const int named = sd_bus_request_name(bus, kName, SD_BUS_NAME_QUEUE);
  if (named < 0) {
    *why = std::string("the session bus refused the name ") + kName;
  } else if (named == 0) {
    service->waiting_ = true;
    sd_bus_get_unique_name(bus, &service->unique_);
    *why = std::string(kName) + " is served by another program: the watcher serves it once that program leaves";
  }
  return service;
}

InhibitService::~InhibitService() {
  for (sd_bus_slot*& slot : slots_) slot = sd_bus_slot_unref(slot);
  sd_bus_flush_close_unref(bus_);
}

int InhibitService::fd() const { return sd_bus_get_fd(bus_); }

short InhibitService::events() const {
  const int events = sd_bus_get_events(bus_);
  return static_cast<short>(events < 0 ? POLLIN : events);
}

std::uint64_t InhibitService::deadline() const {
  std::uint64_t usec = UINT64_MAX;
  if (sd_bus_get_timeout(bus_, &usec) < 0) return UINT64_MAX;
  return usec;
}

bool InhibitService::process() {
  // A bounded share per turn of the loop: a bus that never empties (hundreds of clients a
  // second, a watcher slowed down) must not keep the display's input waiting.
  busy_ = false;
  for (int handled = 0; handled < kMessagesPerTurn; ++handled) {
    const int r = sd_bus_process(bus_, nullptr);
    if (r < 0) {
      if (!cookies_.empty()) {
        cookies_.clear();
        if (changed) changed(false);
      }
      return false;
    }
    if (r == 0) return true;
  }
  busy_ = true;
  return true;
}

std::uint32_t InhibitService::newCookie() const {
  // Random, so that no client can guess another's; never 0, never one in use.
  for (;;) {
    std::uint32_t cookie = 0;
    if (getrandom(&cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie)) {
      cookie = static_cast<std::uint32_t>(std::random_device{}());
    }
    if (cookie != 0 && cookies_.count(cookie) == 0) return cookie;
  }
}

int InhibitService::onInhibit(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* service = static_cast<InhibitService*>(data);
  const char* application = nullptr;
  const char* reason = nullptr;
  const int r = sd_bus_message_read(message, "ss", &application, &reason);
  if (r < 0) return r;  // sd-bus answers the caller with the error
  const char* sender = sd_bus_message_get_sender(message);
  const std::uint32_t cookie = service->newCookie();
  const bool wasHeld = service->held();
  service->cookies_[cookie] = sender != nullptr ? sender : "";
  if (!wasHeld && service->changed) service->changed(true);
  return sd_bus_reply_method_return(message, "u", cookie);
}

int InhibitService::onUnInhibit(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* service = static_cast<InhibitService*>(data);
  std::uint32_t cookie = 0;
  const int r = sd_bus_message_read(message, "u", &cookie);
  if (r < 0) return r;
  // Only the client that holds a cookie returns it: another's, or an unknown one, is left as
  // it is, and the answer does not tell which cookies exist.
  const char* sender = sd_bus_message_get_sender(message);
  const auto held = service->cookies_.find(cookie);
  if (held != service->cookies_.end() && sender != nullptr && held->second == sender) service->release(cookie);
  return sd_bus_reply_method_return(message, "");
}

int InhibitService::onOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* service = static_cast<InhibitService*>(data);
  // A client could send one of its own, or address one to us, to drop another's cookies.
  if (!session::FromBusDaemon(message)) return 0;
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0 || after == nullptr) return 0;
  if (service->waiting_ && std::strcmp(name, kName) == 0 && service->unique_ != nullptr &&
      std::strcmp(after, service->unique_) == 0) {
    service->waiting_ = false;
    if (service->nameTaken) service->nameTaken();
    return 0;
  }
  if (*after != '\0') return 0;
  std::vector<std::uint32_t> gone;
  for (const auto& [cookie, owner] : service->cookies_) {
    if (owner == name) gone.push_back(cookie);
  }
  for (std::uint32_t cookie : gone) service->release(cookie);
  return 0;
}

void InhibitService::release(std::uint32_t cookie) {
  if (cookies_.erase(cookie) != 0 && cookies_.empty() && changed) changed(false);
}
