// Where the idle watcher learns that the session went idle and came back: the X server's idle
// time, a Wayland compositor's idle protocol, or GNOME's idle monitor. Each tells changes as
// events on its descriptor, and applies the session's own idle inhibitors itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // What it is, for a line on standard error ("X11 (XSync IDLETIME)").
  virtual std::string name() const = 0;
  // The descriptor to wait on for reading, and what to do before waiting: send requests, and
  // handle what the client library has already read (the descriptor will not wake the wait
  // for that), so the wait starts with nothing queued.
  virtual int fd() const = 0;
  virtual bool flush() = 0;
  // Reads what came, a bounded share of it, and reports changes through `changed`; false
  // when the session's display server is gone. busy(): a share was left for the next turn
  // of the loop, which should not wait.
  virtual bool dispatch() = 0;
  virtual bool busy() const { return false; }
  // true: no input for the idle time; false: input again.
  std::function<void(bool idle)> changed;
  // Input seen one by one: PRESS for a key or a click (what ends a saver), false for a move.
  // Where "input again" is always someone's input (the compositor's word) it comes here too;
  // the X server's idle time also falls back when a client resets it, so there it comes from
  // the input devices themselves, while attend asks for it (even under a saver's grabs): keys
  // and clicks (PRESSES), moves too (MOVES).
  std::function<void(bool press)> input;
  virtual void attend(bool /*presses*/, bool /*moves*/) {}
  // The display server itself, for the one-watcher guard, however the session's variables
  // spell its name: the X server's token on its root window, the compositor's socket.
  std::string session;
};

// The session's idle source for SECONDS of idle time, by what the session offers: a Wayland
// compositor's ext-idle-notify-v1 or org_kde_kwin_idle, else (a compositor without them)
// GNOME's IdleMonitor on the session bus, else (no Wayland compositor) the X server's
// IDLETIME. Null with `why` (one phrase: what was looked for) when there is none.
std::unique_ptr<IdleSource> OpenIdleSource(unsigned seconds, std::string* why);

// The single sources, each null with `why` when the session does not offer it.
std::unique_ptr<IdleSource> OpenX11IdleSource(unsigned seconds, std::string* why);
// `compositor`: a Wayland compositor answered (then X11 is not the session's input), and
// `session` is its identity.
std::unique_ptr<IdleSource> OpenWaylandIdleSource(unsigned seconds, std::string* why, bool* compositor,
                                                  std::string* session);
std::unique_ptr<IdleSource> OpenGnomeIdleSource(unsigned seconds, std::string* why);
