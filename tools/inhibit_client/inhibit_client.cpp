// lumivane-inhibit [--path PATH]: on the session bus, reads commands from standard input, one
// a line, and answers each on standard output:
//   inhibit   calls org.freedesktop.ScreenSaver.Inhibit: "cookie N"
//   release   calls UnInhibit with the last cookie: "released N"
//   own       takes the name org.freedesktop.ScreenSaver itself, as another program serving
//             it would (it answers no call): "owned"
//   leave     gives the name up: "left"
//   release N calls UnInhibit with cookie N (another client's, say): "released N"
//   sleep     calls org.freedesktop.PowerManagement.Inhibit.Inhibit, a hold of sleep alone
//             (what KDE Plasma's power manager serves): "cookie N"
// It stays on the bus (holding what it holds) until standard input ends or it is killed.
// PATH is the object path (default /org/freedesktop/ScreenSaver; some players use /ScreenSaver).
// lumivane-inhibit --flood N: N names taken and given up over and over until killed, so that
// the bus sends every listener of NameOwnerChanged a stream it does not wait on; prints the
// number of changes so far once a second ("answered N").
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

namespace {

unsigned long gAnswered = 0;

// One chain of the flood: its name taken, given up, taken again, each step sent when the bus
// has answered the last. Every step is a NameOwnerChanged signal to every client that
// listens for them (the watcher does, for its cookies' holders), sent by the bus without
// waiting for them.
struct Chain {
  std::string name;
  bool owned = false;
};
int step(sd_bus* bus, Chain* chain);
int onAnswer(sd_bus_message* reply, void* data, sd_bus_error*) {
  ++gAnswered;
  auto* chain = static_cast<Chain*>(data);
  chain->owned = !chain->owned;
  return step(sd_bus_message_get_bus(reply), chain);
}
int step(sd_bus* bus, Chain* chain) {
  return sd_bus_call_method_async(bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  chain->owned ? "ReleaseName" : "RequestName", onAnswer, chain,
                                  chain->owned ? "s" : "su", chain->name.c_str(), 0u);
}

int flood(sd_bus* bus, int chains) {
  static std::vector<Chain> all(static_cast<std::size_t>(chains));
  for (int i = 0; i < chains; ++i) {
    all[i].name = "org.lumivane.Flood.C" + std::to_string(i);
    step(bus, &all[i]);
  }
  time_t shown = time(nullptr);
  for (;;) {
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) return 1;
    if (r == 0) sd_bus_wait(bus, 200000);
    if (time(nullptr) != shown) {
      shown = time(nullptr);
      std::printf("answered %lu\n", gAnswered);
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = "/org/freedesktop/ScreenSaver";
  if (argc == 3 && std::strcmp(argv[1], "--path") == 0) path = argv[2];
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "lumivane-inhibit: no session bus\n");
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--flood") == 0) return flood(bus, std::atoi(argv[2]));
  std::uint32_t cookie = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = 0;
    if (line == "inhibit") {
      r = sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", path, "org.freedesktop.ScreenSaver", "Inhibit", &error,
                             &reply, "ss", "lumivane-inhibit", "a test holds the saver back");
      if (r >= 0) r = sd_bus_message_read(reply, "u", &cookie);
      if (r >= 0) std::printf("cookie %u\n", cookie);
    } else if (line == "sleep") {
      r = sd_bus_call_method(bus, "org.freedesktop.PowerManagement.Inhibit", "/org/freedesktop/PowerManagement/Inhibit",
                             "org.freedesktop.PowerManagement.Inhibit", "Inhibit", &error, &reply, "ss",
                             "lumivane-inhibit", "a test keeps the machine awake");
      if (r >= 0) r = sd_bus_message_read(reply, "u", &cookie);
      if (r >= 0) std::printf("cookie %u\n", cookie);
    } else if (line == "release" || line.rfind("release ", 0) == 0) {
      const std::uint32_t which = line == "release" ? cookie : static_cast<std::uint32_t>(std::stoul(line.substr(8)));
      r = sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", path, "org.freedesktop.ScreenSaver", "UnInhibit",
                             &error, &reply, "u", which);
      if (r >= 0) std::printf("released %u\n", which);
    } else if (line == "own") {
      r = sd_bus_request_name(bus, "org.freedesktop.ScreenSaver", 0);
      if (r >= 0) std::printf("owned\n");
    } else if (line == "leave") {
      r = sd_bus_release_name(bus, "org.freedesktop.ScreenSaver");
      if (r >= 0) std::printf("left\n");
    } else {
      std::printf("unknown command\n");
    }
    if (r < 0) std::printf("error %s\n", error.message != nullptr ? error.message : std::strerror(-r));
    std::fflush(stdout);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
