/*
 * Reads the two reasons to end a saver from logind on the system bus: the Lock signal of this
 * process's session and PrepareForSleep(true). Open connects and follows the current owner of
 * logind's name. It then finds the session's object path and adds signal matches that lead to
 * onMessage. The loop polls what WaitFor returns and calls Read, which handles messages until
 * onMessage records a reason.
 */
#include "session/linux/logind.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace session {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSession = "org.freedesktop.login1.Session";

// The object path that METHOD (GetSessionByPID or GetSession) answers with, or an empty text.
template <typename Argument>
std::string AskSession(sd_bus* bus, const char* method, const char* signature, Argument argument) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* path = nullptr;
  std::string session;
  if (sd_bus_call_method(bus, kLogind, kManagerPath, kManager, method, &error, &reply, signature, argument) >= 0 &&
      sd_bus_message_read(reply, "o", &path) >= 0) {
    // path points into the reply, so it is copied before the reply is released below.
    session = path;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return session;
}

}  // namespace

// Stops following logind's name before the bus it was followed on is closed.
LogindSignals::~LogindSignals() {
  logind_.Drop();
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

int LogindSignals::onMessage(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* self = static_cast<LogindSignals*>(data);
  // Only logind's current name owner counts. Returning 0 leaves the message to any other handlers.
  if (!self->logind_.Sent(message)) return 0;
  if (sd_bus_message_is_signal(message, kSession, "Lock") > 0) self->reason_ = "the session is locking";
  int sleeping = 0;
  // PrepareForSleep(false) comes on waking: no reason to end.
  if (sd_bus_message_is_signal(message, kManager, "PrepareForSleep") > 0 &&
      sd_bus_message_read(message, "b", &sleeping) >= 0 && sleeping != 0) {
    self->reason_ = "the system is going to sleep";
  }
  return 0;
}

bool LogindSignals::Open() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return false;
  // 500000 µs is half a second.
  sd_bus_set_method_call_timeout(bus, 500000);  // a hung bus must not hold up the other signs
  logind_.Follow(bus, kLogind);
  // The PID lookup comes first; XDG_SESSION_ID is tried only when it gives nothing. With neither,
  // only PrepareForSleep is matched.
  std::string session = AskSession(bus, "GetSessionByPID", "u", static_cast<std::uint32_t>(getpid()));
  const char* id = std::getenv("XDG_SESSION_ID");
  if (session.empty() && id != nullptr && *id != '\0') session = AskSession(bus, "GetSession", "s", id);
  if (!session.empty()) {
    sd_bus_match_signal(bus, nullptr, kLogind, session.c_str(), kSession, "Lock", &LogindSignals::onMessage, this);
  }
  sd_bus_match_signal(bus, nullptr, kLogind, kManagerPath, kManager, "PrepareForSleep", &LogindSignals::onMessage,
                      this);
  bus_ = bus;
  return true;
}

pollfd LogindSignals::WaitFor() const {
  // An fd of -1 makes poll skip the entry.
  if (bus_ == nullptr) return {-1, 0, 0};
  return {sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0};
}

const char* LogindSignals::Read() {
  if (bus_ == nullptr) return nullptr;
  int processed = 0;
  // Stops at the first message that sets a reason, leaving the rest for the next call, or when
  // nothing is pending (0).
  while (reason_ == nullptr && (processed = sd_bus_process(bus_, nullptr)) > 0) {
  }
  // A negative result means the connection failed. The bus is dropped and bus_ becomes null, so
  // later Reads return null.
  if (processed < 0) {
    logind_.Drop();
    bus_ = sd_bus_flush_close_unref(bus_);
  }
  return reason_;
}

}  // namespace session
