// The holds that other programs of the session keep on the saver, read where each desktop keeps
// them: the session manager's idle inhibitors (org.gnome.SessionManager, which GNOME's, MATE's
// and Cinnamon's session managers serve, and which GTK applications, gnome-session-inhibit and
// GNOME's own org.freedesktop.ScreenSaver feed), KDE Plasma's power manager
// (org.kde.Solid.PowerManagement.PolicyAgent, which keeps the holds that KWin's
// org.freedesktop.ScreenSaver hands it), and logind's idle block locks (systemd-inhibit
// --what=idle, which swayidle and hypridle honour). Each is asked once at the
// start (waited for, up to 2 s) and then followed by its signals, believed only from the
// current owner of its service's name and only as broadcasts; where a bus or a service is
// missing it holds nothing.
#pragma once

#include <poll.h>
#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "session/linux/bus_sender.h"

class SessionInhibitors {
 public:
  // Connects to the session and the system bus, each where it is found.
  static std::unique_ptr<SessionInhibitors> Start();
  ~SessionInhibitors();

  // For the loop: fills FDS (room for kBuses) with the buses' descriptors and returns how many;
  // the time (CLOCK_MONOTONIC, microseconds; UINT64_MAX: none) by which process() must run.
  static constexpr int kBuses = 2;
  int pollFds(pollfd* fds) const;
  std::uint64_t deadline() const;
  // Handles a bounded share of what is pending on each bus; busy(): some was left.
  void process();
  bool busy() const { return busy_; }

  bool held() const { return sessionManager_ || powerDevil_ || logind_; }
  // Called when held() changes.
  std::function<void(bool held)> changed;

 private:
  enum Bus { kSessionBus, kSystemBus };
  SessionInhibitors() = default;
  void firstAnswer(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* member,
                   sd_bus_message_handler_t handler, const char* types, ...);
  void askSessionManager();
  void askPowerDevil();
  void askLogind();
  void set(bool* which, bool value);
  void busLost(Bus bus);
  static int onSessionManagerSignal(sd_bus_message* message, void* data, sd_bus_error* error);
  static int onIsInhibited(sd_bus_message* reply, void* data, sd_bus_error* error);
  static int onPowerDevilSignal(sd_bus_message* message, void* data, sd_bus_error* error);
  static int onHasInhibition(sd_bus_message* reply, void* data, sd_bus_error* error);
  static int onLogindChanged(sd_bus_message* message, void* data, sd_bus_error* error);
  static int onBlockInhibited(sd_bus_message* reply, void* data, sd_bus_error* error);

  sd_bus* buses_[kBuses] = {};
  sd_bus_slot* slots_[4] = {};
  session::NameOwner sessionManagerOwner_;  // on the session bus
  session::NameOwner powerDevilOwner_;      // on the session bus
  session::NameOwner logindOwner_;          // on the system bus
  bool sessionManager_ = false;  // an idle inhibitor of the session manager's
  bool powerDevil_ = false;      // a hold of PowerDevil's that keeps the screen on
  bool logind_ = false;          // "idle" among logind's BlockInhibited
  bool busy_ = false;
};
