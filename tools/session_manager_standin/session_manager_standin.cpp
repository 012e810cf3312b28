// lumivane-session-manager-standin [--screensaver] [--presence]: owns org.gnome.SessionManager on the
// session bus and keeps its inhibitors as gnome-session does: Inhibit(app_id, toplevel_xid,
// reason, flags) hands out a cookie, Uninhibit(cookie) returns it, an inhibitor whose client
// leaves the bus goes with it, IsInhibited(flags) tells whether any inhibitor has one of those
// flags (8: idle), and InhibitorAdded / InhibitorRemoved announce each change, as does the
// InhibitedActions property (PropertiesChanged).
// --screensaver also owns org.freedesktop.ScreenSaver, as GNOME's desktop does, and turns its
// Inhibit(application, reason) into an idle inhibitor of the session manager's.
// --presence also serves the session's presence (org.gnome.SessionManager.Presence, its status
// property and StatusChanged), which GNOME Shell's idle lock follows; the lines "idle" and
// "available" on standard input set it.
// Prints "ready" once its names are owned; ends when killed or at the end of its input.
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr const char* kName = "org.gnome.SessionManager";
constexpr const char* kPath = "/org/gnome/SessionManager";
constexpr std::uint32_t kIdle = 8;

struct Inhibitor {
  std::string owner;
  std::uint32_t flags;
};
std::map<std::uint32_t, Inhibitor> gInhibitors;
std::uint32_t gNext = 1;
constexpr const char* kPresencePath = "/org/gnome/SessionManager/Presence";
constexpr const char* kPresence = "org.gnome.SessionManager.Presence";
std::uint32_t gStatus = 0;  // gnome-session's: 0 available, 3 idle

std::uint32_t actions() {
  std::uint32_t all = 0;
  for (const auto& entry : gInhibitors) all |= entry.second.flags;
  return all;
}

std::string inhibitorPath(std::uint32_t cookie) { return "/org/gnome/SessionManager/Inhibitor" + std::to_string(cookie); }

void announce(sd_bus* bus, const char* signal, std::uint32_t cookie) {
  sd_bus_emit_signal(bus, kPath, kName, signal, "o", inhibitorPath(cookie).c_str());
  sd_bus_emit_properties_changed(bus, kPath, kName, "InhibitedActions", nullptr);
  std::printf("%s %u flags %u\n", signal, cookie, actions());
  std::fflush(stdout);
}

std::uint32_t add(sd_bus* bus, const char* owner, std::uint32_t flags) {
  const std::uint32_t cookie = gNext++;
  gInhibitors[cookie] = {owner != nullptr ? owner : "", flags};
  announce(bus, "InhibitorAdded", cookie);
  return cookie;
}

void remove(sd_bus* bus, std::uint32_t cookie) {
  if (gInhibitors.erase(cookie) != 0) announce(bus, "InhibitorRemoved", cookie);
}

int inhibit(sd_bus_message* call, void*, sd_bus_error*) {
  const char *application = nullptr, *reason = nullptr;
  std::uint32_t xid = 0, flags = 0;
  const int r = sd_bus_message_read(call, "susu", &application, &xid, &reason, &flags);
  if (r < 0) return r;
  sd_bus* bus = sd_bus_message_get_bus(call);
  return sd_bus_reply_method_return(call, "u", add(bus, sd_bus_message_get_sender(call), flags));
}

int uninhibit(sd_bus_message* call, void*, sd_bus_error*) {
  std::uint32_t cookie = 0;
  const int r = sd_bus_message_read(call, "u", &cookie);
  if (r < 0) return r;
  remove(sd_bus_message_get_bus(call), cookie);
  return sd_bus_reply_method_return(call, "");
}

int isInhibited(sd_bus_message* call, void*, sd_bus_error*) {
  std::uint32_t flags = 0;
  const int r = sd_bus_message_read(call, "u", &flags);
  if (r < 0) return r;
  return sd_bus_reply_method_return(call, "b", (actions() & flags) != 0);
}

int inhibitedActions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "u", actions());
}

// org.freedesktop.ScreenSaver as GNOME serves it: an idle inhibitor of the session's.
int screenSaverInhibit(sd_bus_message* call, void*, sd_bus_error*) {
  const char *application = nullptr, *reason = nullptr;
  const int r = sd_bus_message_read(call, "ss", &application, &reason);
  if (r < 0) return r;
  sd_bus* bus = sd_bus_message_get_bus(call);
  return sd_bus_reply_method_return(call, "u", add(bus, sd_bus_message_get_sender(call), kIdle));
}

int ownerChanged(sd_bus_message* message, void*, sd_bus_error*) {
  const char *name = nullptr, *before = nullptr, *after = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0 || *after != '\0') return 0;
  for (auto it = gInhibitors.begin(); it != gInhibitors.end();) {
    const std::uint32_t cookie = it->first;
    ++it;
    if (gInhibitors[cookie].owner == name) remove(sd_bus_message_get_bus(message), cookie);
  }
  return 0;
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "susu", "u", inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Uninhibit", "u", "", uninhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("IsInhibited", "u", "b", isInhibited, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("InhibitedActions", "u", inhibitedActions, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_SIGNAL("InhibitorAdded", "o", 0),
    SD_BUS_SIGNAL("InhibitorRemoved", "o", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kScreenSaver[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", screenSaverInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", uninhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

int presenceStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "u", gStatus);
}

const sd_bus_vtable kPresenceVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("status", "u", presenceStatus, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_SIGNAL("StatusChanged", "u", 0),
    SD_BUS_VTABLE_END,
};

void setStatus(sd_bus* bus, std::uint32_t status) {
  gStatus = status;
  sd_bus_emit_signal(bus, kPresencePath, kPresence, "StatusChanged", "u", status);
  sd_bus_emit_properties_changed(bus, kPresencePath, kPresence, "status", nullptr);
  sd_bus_flush(bus);
}

}  // namespace

int main(int argc, char** argv) {
  bool screenSaver = false, presence = false;
  for (int i = 1; i < argc; ++i) {
    screenSaver = screenSaver || std::strcmp(argv[i], "--screensaver") == 0;
    presence = presence || std::strcmp(argv[i], "--presence") == 0;
  }
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "lumivane-session-manager-standin: no session bus\n");
    return 1;
  }
  sd_bus_add_object_vtable(bus, nullptr, kPath, kName, kManager, nullptr);
  if (presence) sd_bus_add_object_vtable(bus, nullptr, kPresencePath, kPresence, kPresenceVtable, nullptr);
  sd_bus_match_signal(bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "NameOwnerChanged", ownerChanged, nullptr);
  if (sd_bus_request_name(bus, kName, 0) < 0) {
    std::fprintf(stderr, "lumivane-session-manager-standin: cannot own %s\n", kName);
    return 1;
  }
  if (screenSaver) {
    for (const char* path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"}) {
      sd_bus_add_object_vtable(bus, nullptr, path, "org.freedesktop.ScreenSaver", kScreenSaver, nullptr);
    }
    if (sd_bus_request_name(bus, "org.freedesktop.ScreenSaver", 0) < 0) {
      std::fprintf(stderr, "lumivane-session-manager-standin: cannot own org.freedesktop.ScreenSaver\n");
      return 1;
    }
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  for (;;) {
    while (sd_bus_process(bus, nullptr) > 0) {
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}};
    if (poll(fds, 2, -1) < 0) continue;
    char c = 0;
    if (fds[0].revents == 0) continue;
    if (read(STDIN_FILENO, &c, 1) <= 0) break;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (presence && line == "idle") setStatus(bus, 3);
    if (presence && line == "available") setStatus(bus, 0);
    line.clear();
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
