// lumivane-inhibit [--path PATH]: on the session bus, reads commands from standard input, one
// a line, and answers each on standard output:
//   inhibit   calls org.freedesktop.ScreenSaver.Inhibit: "cookie N"
//   release   calls UnInhibit with the last cookie: "released N"
//   own       takes the name org.freedesktop.ScreenSaver itself, as another program serving
//             it would (it answers no call): "owned"
//   leave     gives the name up: "left"
// It stays on the bus (holding what it holds) until standard input ends or it is killed.
// PATH is the object path (default /org/freedesktop/ScreenSaver; some players use /ScreenSaver).
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  const char* path = "/org/freedesktop/ScreenSaver";
  if (argc == 3 && std::strcmp(argv[1], "--path") == 0) path = argv[2];
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "lumivane-inhibit: no session bus\n");
    return 1;
  }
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
    } else if (line == "release") {
      r = sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", path, "org.freedesktop.ScreenSaver", "UnInhibit",
                             &error, &reply, "u", cookie);
      if (r >= 0) std::printf("released %u\n", cookie);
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
