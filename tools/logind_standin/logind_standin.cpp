// lumivane-logind-standin: owns org.freedesktop.login1 on the system bus that
// DBUS_SYSTEM_BUS_ADDRESS names, answers GetSessionByPID and GetSession with one session,
// takes inhibitor locks as logind does (Manager.Inhibit(what, who, why, mode) hands out the
// write end of a pipe; the lock ends when every copy of it is closed), and shows the block
// locks' kinds in the BlockInhibited property ("idle:sleep"), announced by PropertiesChanged.
// The session takes SetLockedHint(b) from its desktop ("locked-hint 0|1" on standard output)
// and shows it as LockedHint. With --gdm it also answers for GNOME's display manager
// (org.gnome.DisplayManager.Manager's Version, RegisterSession), without which GNOME Shell
// makes no lock screen.
// On each line of standard input it sends a signal as logind does:
//   lock    org.freedesktop.login1.Session.Lock on the session
//   unlock  org.freedesktop.login1.Session.Unlock on the session
//   sleep   org.freedesktop.login1.Manager.PrepareForSleep(true)
// Prints "ready" once the name is owned, and "inhibited WHAT" at each change of
// BlockInhibited; ends at the end of its input.
#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSession = "/org/freedesktop/login1/session/lumivane_test";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

struct Lock {
  int fd;  // the read end: POLLHUP once the holder's ends are all closed
  std::string what;
  bool block;
};
std::vector<Lock> gLocks;

std::string inhibited(bool block) {
  std::set<std::string> kinds;
  for (const Lock& lock : gLocks) {
    if (lock.block != block) continue;
    std::istringstream words(lock.what);
    std::string word;
    while (std::getline(words, word, ':')) kinds.insert(word);
  }
  std::string out;
  for (const std::string& kind : kinds) out += (out.empty() ? "" : ":") + kind;
  return out;
}

void announce(sd_bus* bus) {
  sd_bus_emit_properties_changed(bus, kManagerPath, kManager, "BlockInhibited", "DelayInhibited", nullptr);
  std::printf("inhibited %s\n", inhibited(true).c_str());
  std::fflush(stdout);
}

int answerSession(sd_bus_message* call, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "o", kSession);
}

int inhibit(sd_bus_message* call, void*, sd_bus_error* error) {
  const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
  int r = sd_bus_message_read(call, "ssss", &what, &who, &why, &mode);
  if (r < 0) return r;
  const bool block = std::strcmp(mode, "block") == 0;
  if (!block && std::strcmp(mode, "delay") != 0) {
    return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "mode is block or delay");
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -errno;
  r = sd_bus_reply_method_return(call, "h", ends[1]);  // the reply holds its own copy
  close(ends[1]);
  if (r < 0) {
    close(ends[0]);
    return r;
  }
  gLocks.push_back({ends[0], what, block});
  announce(sd_bus_message_get_bus(call));
  return 1;
}

int property(sd_bus*, const char*, const char*, const char* name, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", inhibited(std::strcmp(name, "BlockInhibited") == 0).c_str());
}

const sd_bus_vtable kManagerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSessionByPID", "u", "o", answerSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSession", "s", "o", answerSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Inhibit", "ssss", "h", inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("BlockInhibited", "s", property, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("DelayInhibited", "s", property, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
    SD_BUS_VTABLE_END,
};

bool gLockedHint = false;

int setLockedHint(sd_bus_message* call, void*, sd_bus_error*) {
  int hint = 0;
  const int r = sd_bus_message_read(call, "b", &hint);
  if (r < 0) return r;
  gLockedHint = hint != 0;
  sd_bus_emit_properties_changed(sd_bus_message_get_bus(call), kSession, "org.freedesktop.login1.Session", "LockedHint",
                                 nullptr);
  std::printf("locked-hint %d\n", hint != 0);
  std::fflush(stdout);
  return sd_bus_reply_method_return(call, "");
}

int lockedHint(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", gLockedHint);
}

const sd_bus_vtable kSessionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("SetLockedHint", "b", "", setLockedHint, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("LockedHint", "b", lockedHint, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_SIGNAL("Lock", "", 0),
    SD_BUS_SIGNAL("Unlock", "", 0),
    SD_BUS_VTABLE_END,
};

int gdmVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "43.0");
}

int registerSession(sd_bus_message* call, void*, sd_bus_error*) { return sd_bus_reply_method_return(call, ""); }

const sd_bus_vtable kGdmVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "s", gdmVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("RegisterSession", "a{sv}", "", registerSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv) {
  const bool gdm = argc == 2 && std::strcmp(argv[1], "--gdm") == 0;
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) {
    std::fprintf(stderr, "lumivane-logind-standin: no bus at DBUS_SYSTEM_BUS_ADDRESS\n");
    return 1;
  }
  sd_bus_add_object_vtable(bus, nullptr, kManagerPath, kManager, kManagerVtable, nullptr);
  sd_bus_add_object_vtable(bus, nullptr, kSession, "org.freedesktop.login1.Session", kSessionVtable, nullptr);
  if (sd_bus_request_name(bus, "org.freedesktop.login1", 0) < 0) {
    std::fprintf(stderr, "lumivane-logind-standin: cannot own org.freedesktop.login1\n");
    return 1;
  }
  if (gdm) {
    sd_bus_add_object_vtable(bus, nullptr, "/org/gnome/DisplayManager/Manager", "org.gnome.DisplayManager.Manager",
                             kGdmVtable, nullptr);
    if (sd_bus_request_name(bus, "org.gnome.DisplayManager", 0) < 0) {
      std::fprintf(stderr, "lumivane-logind-standin: cannot own org.gnome.DisplayManager\n");
      return 1;
    }
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  for (;;) {
    while (sd_bus_process(bus, nullptr) > 0) {
    }
    std::vector<pollfd> fds = {{STDIN_FILENO, POLLIN, 0},
                               {sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}};
    for (const Lock& lock : gLocks) fds.push_back({lock.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    bool ended = false;
    for (std::size_t i = fds.size(); i-- > 2;) {
      if (fds[i].revents == 0) continue;
      close(gLocks[i - 2].fd);
      gLocks.erase(gLocks.begin() + static_cast<long>(i - 2));
      ended = true;
    }
    if (ended) announce(bus);
    if (fds[0].revents == 0) {
      sd_bus_flush(bus);
      continue;
    }
    char c = 0;
    if (read(STDIN_FILENO, &c, 1) <= 0) break;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line == "lock") {
      sd_bus_emit_signal(bus, kSession, "org.freedesktop.login1.Session", "Lock", "");
    } else if (line == "unlock") {
      sd_bus_emit_signal(bus, kSession, "org.freedesktop.login1.Session", "Unlock", "");
    } else if (line == "sleep") {
      sd_bus_emit_signal(bus, kManagerPath, kManager, "PrepareForSleep", "b", 1);
    }
    sd_bus_flush(bus);
    line.clear();
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
