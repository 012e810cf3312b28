// org.freedesktop.ScreenSaver on the session bus, as video players and presentation programs
// expect: Inhibit hands out a cookie, UnInhibit from the same client returns it, and a cookie
// whose client left the bus (ended or crashed) is returned with it. The watcher starts no
// saver while one is held.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <systemd/sd-bus.h>

class InhibitService {
 public:
  // Connects to the session bus and serves the name, at once when no one else owns it, else
  // once its owner leaves (then it calls nameTaken). Null with `why` (one phrase) when there
  // is no bus; a service, with `why`, when the name is another program's for now.
  static std::unique_ptr<InhibitService> Start(std::string* why);
  ~InhibitService();

  // For the loop: the descriptor, the poll events it waits for, and the time (CLOCK_MONOTONIC,
  // microseconds; UINT64_MAX: none) by which process() must run even without input.
  int fd() const;
  short events() const;
  std::uint64_t deadline() const;
  // Handles what is pending, up to kMessagesPerTurn messages; false when the bus connection
  // is gone. busy(): messages may be left for the next turn, which should not wait.
  bool process();
  bool busy() const { return busy_; }
  static constexpr int kMessagesPerTurn = 32;

  bool held() const { return !cookies_.empty(); }
  // The bus, for the other users of the session bus (GNOME's idle monitor and session).
  sd_bus* bus() const { return bus_; }
  // Called when the held state changes.
  std::function<void(bool held)> changed;
  // Called when the name's former owner has left and the name is ours.
  std::function<void()> nameTaken;

 private:
  InhibitService() = default;
  static int onInhibit(sd_bus_message* message, void* data, sd_bus_error* error);
  static int onUnInhibit(sd_bus_message* message, void* data, sd_bus_error* error);
  static int onOwnerChanged(sd_bus_message* message, void* data, sd_bus_error* error);
  void release(std::uint32_t cookie);
  std::uint32_t newCookie() const;

  sd_bus* bus_ = nullptr;
  sd_bus_slot* slots_[3] = {};
  std::map<std::uint32_t, std::string> cookies_;  // cookie -> the client's unique bus name
  bool busy_ = false;
  bool waiting_ = false;          // in the name's queue
  const char* unique_ = nullptr;  // our unique name on the bus (the bus's own string)
};
