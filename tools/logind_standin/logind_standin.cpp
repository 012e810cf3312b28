// lumivane-logind-standin: owns org.freedesktop.login1 on the system bus that
// DBUS_SYSTEM_BUS_ADDRESS names, answers GetSessionByPID and GetSession with one session, and
// on each line of standard input sends a signal as logind does:
//   lock    org.freedesktop.login1.Session.Lock on the session
//   sleep   org.freedesktop.login1.Manager.PrepareForSleep(true)
// Prints "ready" once the name is owned; ends at the end of its input.
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kSession = "/org/freedesktop/login1/session/lumivane_test";

int answerSession(sd_bus_message* call, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "o", kSession);
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSessionByPID", "u", "o", answerSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSession", "s", "o", answerSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kSessionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_SIGNAL("Lock", "", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) {
    std::fprintf(stderr, "lumivane-logind-standin: no bus at DBUS_SYSTEM_BUS_ADDRESS\n");
    return 1;
  }
  sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", kManager,
                           nullptr);
  sd_bus_add_object_vtable(bus, nullptr, kSession, "org.freedesktop.login1.Session", kSessionVtable, nullptr);
  if (sd_bus_request_name(bus, "org.freedesktop.login1", 0) < 0) {
    std::fprintf(stderr, "lumivane-logind-standin: cannot own org.freedesktop.login1\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  for (;;) {
    while (sd_bus_process(bus, nullptr) > 0) {
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents == 0) continue;
    char c = 0;
    if (read(STDIN_FILENO, &c, 1) <= 0) break;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line == "lock") {
      sd_bus_emit_signal(bus, kSession, "org.freedesktop.login1.Session", "Lock", "");
    } else if (line == "sleep") {
      sd_bus_emit_signal(bus, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "b", 1);
    }
    sd_bus_flush(bus);
    line.clear();
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
