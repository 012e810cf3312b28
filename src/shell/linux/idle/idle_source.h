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
  // The descriptor to wait on for reading, and what to do before waiting (send requests).
  virtual int fd() const = 0;
  virtual bool flush() = 0;
  // Reads what came and reports changes through `changed`; false when the session's display
  // server is gone.
  virtual bool dispatch() = 0;
  // true: no input for the idle time; false: input again.
  std::function<void(bool idle)> changed;
  // A hold of the session's own (GNOME's session manager) that keeps the saver back, and
  // where it changes.
  virtual bool held() const { return false; }
  std::function<void(bool held)> heldChanged;
};

// The session's idle source for SECONDS of idle time, by what the session offers: a Wayland
// compositor's ext-idle-notify-v1 or org_kde_kwin_idle, else (a compositor without them)
// GNOME's IdleMonitor on the session bus, else (no Wayland compositor) the X server's IDLETIME. Null with `why` (one
// phrase: what was looked for) when there is none.
std::unique_ptr<IdleSource> OpenIdleSource(unsigned seconds, std::string* why);

// The single sources, each null with `why` when the session does not offer it.
std::unique_ptr<IdleSource> OpenX11IdleSource(unsigned seconds, std::string* why);
// `compositor`: a Wayland compositor answered (then X11 is not the session's input).
std::unique_ptr<IdleSource> OpenWaylandIdleSource(unsigned seconds, std::string* why, bool* compositor);
std::unique_ptr<IdleSource> OpenGnomeIdleSource(unsigned seconds, std::string* why);
