#include "session/linux/idle/session_inhibitors.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
constexpr std::uint32_t kInhibitIdle = 8;  // GsmInhibitorFlag: "inhibit the session being marked as idle"
constexpr const char* kPowerDevil = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* kPowerDevilPath = "/org/kde/Solid/PowerManagement/PolicyAgent";
// PowerDevil's RequiredPolicy ChangeScreenSettings: what org.freedesktop.ScreenSaver's Inhibit
// becomes there. A hold of sleep alone (InterruptSession) lets the screen go idle.
constexpr std::uint32_t kChangeScreenSettings = 4;
constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
constexpr int kMessagesPerTurn = 32;
constexpr std::uint64_t kFirstAnswerMicroseconds = 2000000;

// "idle" among the colon-separated words of logind's BlockInhibited ("shutdown:sleep:idle").
bool listsIdle(const char* what) {
  const std::string words = std::string(":") + what + ":";
  return words.find(":idle:") != std::string::npos;
}

// A call that never starts a service through bus activation: a desktop without that service
// has nothing to hold the saver back with. Its arguments by TYPES (none when null); *CALL to be
// unreferenced by the caller, whatever the result.
int newCall(sd_bus* bus, sd_bus_message** call, const char* destination, const char* path, const char* interface,
            const char* member, const char* types, va_list arguments) {
  int r = sd_bus_message_new_method_call(bus, call, destination, path, interface, member);
  if (r >= 0) r = sd_bus_message_set_auto_start(*call, 0);
  if (r >= 0 && types != nullptr) r = sd_bus_message_appendv(*call, types, arguments);
  return r;
}

int callAsync(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* member,
              sd_bus_message_handler_t callback, void* data, const char* types, ...) {
  sd_bus_message* call = nullptr;
  va_list arguments;
  va_start(arguments, types);
  int r = newCall(bus, &call, destination, path, interface, member, types, arguments);
  va_end(arguments);
  if (r >= 0) r = sd_bus_call_async(bus, nullptr, call, callback, data, 0);
  sd_bus_message_unref(call);
  return r;
}

// A yes-or-no answer to a question about holds. An error (the service is not there, or left)
// holds nothing.
bool holdsInReply(sd_bus_message* reply) {
  int held = 0;
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "b", &held) < 0) return false;
  return held != 0;
}

}  // namespace

std::unique_ptr<SessionInhibitors> SessionInhibitors::Start() {
  std::unique_ptr<SessionInhibitors> inhibitors(new SessionInhibitors);
  SessionInhibitors* self = inhibitors.get();
  sd_bus* session = nullptr;
  if (sd_bus_open_user(&session) >= 0) {
    self->buses_[kSessionBus] = session;
    // Subscribed before the first question, so that no change in between is missed; the
    // signals only say that something changed, IsInhibited says whether idle is held.
    const std::string manager = std::string("type='signal',sender='") + kSessionManager + "',path='" +
                                kSessionManagerPath + "',interface='" + kSessionManager + "',member=";
    sd_bus_add_match(session, &self->slots_[0], (manager + "'InhibitorAdded'").c_str(), onSessionManagerSignal, self);
    sd_bus_add_match(session, &self->slots_[1], (manager + "'InhibitorRemoved'").c_str(), onSessionManagerSignal,
                     self);
    // A session manager that starts (or restarts) after the watcher, or leaves.
    self->sessionManagerOwner_.changed = [self](const std::string&) { self->askSessionManager(); };
    self->sessionManagerOwner_.Follow(session, kSessionManager);
    self->firstAnswer(session, kSessionManager, kSessionManagerPath, kSessionManager, "IsInhibited", onIsInhibited,
                      "u", kInhibitIdle);
    // KDE Plasma: InhibitionsChanged lists what was added and removed; HasInhibition says
    // whether what is left holds the screen.
    sd_bus_add_match(session, &self->slots_[3],
                     (std::string("type='signal',sender='") + kPowerDevil + "',path='" + kPowerDevilPath +
                      "',interface='" + kPowerDevil + "',member='InhibitionsChanged'")
                         .c_str(),
                     onPowerDevilSignal, self);
    self->powerDevilOwner_.changed = [self](const std::string&) { self->askPowerDevil(); };
    self->powerDevilOwner_.Follow(session, kPowerDevil);
    self->firstAnswer(session, kPowerDevil, kPowerDevilPath, kPowerDevil, "HasInhibition", onHasInhibition, "u",
                      kChangeScreenSettings);
  }
  sd_bus* system = nullptr;
  if (sd_bus_open_system(&system) >= 0) {
    self->buses_[kSystemBus] = system;
    sd_bus_add_match(system, &self->slots_[2],
                     "type='signal',sender='org.freedesktop.login1',path='/org/freedesktop/login1',"
                     "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                     "arg0='org.freedesktop.login1.Manager'",
                     onLogindChanged, self);
    self->logindOwner_.changed = [self](const std::string&) { self->askLogind(); };
    self->logindOwner_.Follow(system, kLogind);
    self->firstAnswer(system, kLogind, kLogindPath, "org.freedesktop.DBus.Properties", "Get", onBlockInhibited, "ss",
                      kLogindManager, "BlockInhibited");
  }
  return inhibitors;
}

void SessionInhibitors::firstAnswer(sd_bus* bus, const char* destination, const char* path, const char* interface,
                                    const char* member, sd_bus_message_handler_t handler, const char* types, ...) {
  // Waited for, briefly: a watcher that starts on an idle session starts the saver at once,
  // unless a hold is already known.
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  va_list arguments;
  va_start(arguments, types);
  const int r = newCall(bus, &call, destination, path, interface, member, types, arguments);
  va_end(arguments);
  if (r >= 0 && sd_bus_call(bus, call, kFirstAnswerMicroseconds, nullptr, &reply) >= 0) handler(reply, this, nullptr);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
}

SessionInhibitors::~SessionInhibitors() {
  for (sd_bus_slot*& slot : slots_) slot = sd_bus_slot_unref(slot);
  sessionManagerOwner_.Drop();
  powerDevilOwner_.Drop();
  logindOwner_.Drop();
  for (sd_bus*& bus : buses_) bus = sd_bus_flush_close_unref(bus);
}

int SessionInhibitors::pollFds(pollfd* fds) const {
  int count = 0;
  for (sd_bus* bus : buses_) {
    if (bus == nullptr) continue;
    const int events = sd_bus_get_events(bus);
    fds[count++] = {sd_bus_get_fd(bus), static_cast<short>(events < 0 ? POLLIN : events), 0};
  }
  return count;
}

std::uint64_t SessionInhibitors::deadline() const {
  std::uint64_t soonest = UINT64_MAX;
  for (sd_bus* bus : buses_) {
    std::uint64_t usec = UINT64_MAX;
    if (bus != nullptr && sd_bus_get_timeout(bus, &usec) >= 0 && usec < soonest) soonest = usec;
  }
  return soonest;
}

void SessionInhibitors::process() {
  busy_ = false;
  for (int which = 0; which < kBuses; ++which) {
    int handled = 0;
    for (; buses_[which] != nullptr && handled < kMessagesPerTurn; ++handled) {
      const int r = sd_bus_process(buses_[which], nullptr);
      if (r < 0) busLost(static_cast<Bus>(which));
      if (r <= 0) break;
    }
    if (handled == kMessagesPerTurn) busy_ = true;
  }
}

void SessionInhibitors::busLost(Bus bus) {
  // Its holds go with it: nothing on that bus can be asked any more.
  for (sd_bus_slot*& slot : slots_) {
    if (slot != nullptr && sd_bus_slot_get_bus(slot) == buses_[bus]) slot = sd_bus_slot_unref(slot);
  }
  if (bus == kSessionBus) {
    sessionManagerOwner_.Drop();
    powerDevilOwner_.Drop();
  } else {
    logindOwner_.Drop();
  }
  buses_[bus] = sd_bus_flush_close_unref(buses_[bus]);
  if (bus == kSessionBus) {
    set(&sessionManager_, false);
    set(&powerDevil_, false);
  } else {
    set(&logind_, false);
  }
}

void SessionInhibitors::set(bool* which, bool value) {
  const bool before = held();
  *which = value;
  if (held() != before && changed) changed(held());
}

void SessionInhibitors::askSessionManager() {
  if (callAsync(buses_[kSessionBus], kSessionManager, kSessionManagerPath, kSessionManager, "IsInhibited",
                onIsInhibited, this, "u", kInhibitIdle) < 0) {
    set(&sessionManager_, false);
  }
}

int SessionInhibitors::onSessionManagerSignal(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* self = static_cast<SessionInhibitors*>(data);
  if (self->sessionManagerOwner_.Sent(message)) self->askSessionManager();
  return 0;
}

int SessionInhibitors::onIsInhibited(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* self = static_cast<SessionInhibitors*>(data);
  self->set(&self->sessionManager_, holdsInReply(reply));
  return 0;
}

void SessionInhibitors::askPowerDevil() {
  if (callAsync(buses_[kSessionBus], kPowerDevil, kPowerDevilPath, kPowerDevil, "HasInhibition", onHasInhibition,
                this, "u", kChangeScreenSettings) < 0) {
    set(&powerDevil_, false);
  }
}

int SessionInhibitors::onPowerDevilSignal(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* self = static_cast<SessionInhibitors*>(data);
  if (self->powerDevilOwner_.Sent(message)) self->askPowerDevil();
  return 0;
}

int SessionInhibitors::onHasInhibition(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* self = static_cast<SessionInhibitors*>(data);
  self->set(&self->powerDevil_, holdsInReply(reply));
  return 0;
}

void SessionInhibitors::askLogind() {
  if (callAsync(buses_[kSystemBus], kLogind, kLogindPath, "org.freedesktop.DBus.Properties", "Get", onBlockInhibited,
                this, "ss", kLogindManager, "BlockInhibited") < 0) {
    set(&logind_, false);
  }
}

int SessionInhibitors::onBlockInhibited(sd_bus_message* reply, void* data, sd_bus_error*) {
  const char* what = nullptr;
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "v", "s", &what) < 0) what = "";
  auto* self = static_cast<SessionInhibitors*>(data);
  self->set(&self->logind_, listsIdle(what));
  return 0;
}

int SessionInhibitors::onLogindChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* self = static_cast<SessionInhibitors*>(data);
  // Any local user may send a PropertiesChanged of logind's, or address one to us.
  if (!self->logindOwner_.Sent(message)) return 0;
  // PropertiesChanged(s interface, a{sv} changed, as invalidated): the new value where it is
  // given, else a question when the property is only named as changed.
  const char* interface = nullptr;
  if (sd_bus_message_read(message, "s", &interface) < 0) return 0;
  if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return 0;
  while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
    const char* name = nullptr;
    if (sd_bus_message_read(message, "s", &name) < 0) return 0;
    const char* what = nullptr;
    if (std::strcmp(name, "BlockInhibited") == 0 && sd_bus_message_read(message, "v", "s", &what) >= 0) {
      self->set(&self->logind_, listsIdle(what));
    } else if (sd_bus_message_skip(message, "v") < 0) {
      return 0;
    }
    sd_bus_message_exit_container(message);
  }
  sd_bus_message_exit_container(message);
  char** invalidated = nullptr;
  if (sd_bus_message_read_strv(message, &invalidated) >= 0 && invalidated != nullptr) {
    bool ask = false;
    for (char** name = invalidated; *name != nullptr; ++name) {
      ask = ask || std::strcmp(*name, "BlockInhibited") == 0;
      free(*name);
    }
    free(invalidated);
    if (ask) self->askLogind();
  }
  return 0;
}
