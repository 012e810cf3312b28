// A Wayland compositor's idle notifications: ext-idle-notify-v1 where offered, else KDE's
// org_kde_kwin_idle (sway 1.7, KWin 5.27). The compositor applies its own idle inhibitors
// (a full-screen video, zwp_idle_inhibit) before it tells us.
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "session/linux/idle/idle_source.h"
#include "platform/linux/wayland_connection.h"

namespace {

// Filled by the registry listener during the first roundtrip. Ownership of each bound proxy passes
// to WaylandIdleSource, whose destructor destroys every non-null one; when opening fails,
// OpenWaylandIdleSource destroys them itself.
struct Globals {
  wl_seat* seat = nullptr;
  ext_idle_notifier_v1* notifier = nullptr;
  org_kde_kwin_idle* kdeIdle = nullptr;
};

// Runs once for each global the compositor advertises. Later seats are skipped. Every interface is
// bound at version 1.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  // The first seat: a desktop session has one.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
    globals->notifier =
        static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
    globals->kdeIdle =
        static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
}
// Removed globals are ignored: the proxies bound here are kept until the source is destroyed.
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {global, globalRemove};

class WaylandIdleSource : public IdleSource {
 public:
  // Seconds become the protocols' milliseconds, so 300 s asks for 300000 ms. ext-idle-notify-v1 is
  // preferred when both globals exist. Otherwise the KDE global is used, which
  // OpenWaylandIdleSource has already checked is present. Each listener gets this as its data, so
  // the object must stay where it was built; it lives behind a unique_ptr.
  WaylandIdleSource(wl_display* display, wl_registry* registry, Globals globals, unsigned seconds)
      : display_(display), registry_(registry), globals_(globals) {
    const std::uint32_t ms = seconds * 1000u;
    if (globals_.notifier != nullptr) {
      notification_ = ext_idle_notifier_v1_get_idle_notification(globals_.notifier, ms, globals_.seat);
      ext_idle_notification_v1_add_listener(notification_, &kNotificationListener, this);
    } else {
      timeout_ = org_kde_kwin_idle_get_idle_timeout(globals_.kdeIdle, globals_.seat, ms);
      org_kde_kwin_idle_timeout_add_listener(timeout_, &kTimeoutListener, this);
    }
  }
  // Teardown runs in reverse of creation: the per-seat object, then the globals, then the
  // registry, and last the display connection that every proxy depends on.
  ~WaylandIdleSource() override {
    if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
    if (timeout_ != nullptr) org_kde_kwin_idle_timeout_release(timeout_);
    if (globals_.notifier != nullptr) ext_idle_notifier_v1_destroy(globals_.notifier);
    if (globals_.kdeIdle != nullptr) org_kde_kwin_idle_destroy(globals_.kdeIdle);
    if (globals_.seat != nullptr) wl_seat_destroy(globals_.seat);
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  // Decides the protocol the same way the constructor does.
  std::string name() const override {
    return globals_.notifier != nullptr ? "Wayland (ext-idle-notify-v1)" : "Wayland (org_kde_kwin_idle)";
  }
  int fd() const override { return wl_display_get_fd(display_); }
  // Events already read into libwayland's queue never make the descriptor readable, so they are
  // dispatched here before the loop waits. Outgoing requests are then written. EAGAIN (a full
  // socket) still counts as success, since the rest is sent on a later flush.
  bool flush() override {
    if (wl_display_dispatch_pending(display_) < 0) return false;
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
  }
  // Called once the descriptor is readable, so the read does not wait.
  bool dispatch() override { return wl_display_dispatch(display_) >= 0; }

 private:
  // Both protocols' callbacks lead to one report: the idle events pass true and the resume events
  // pass false.
  static void idled(void* data, ext_idle_notification_v1*) { static_cast<WaylandIdleSource*>(data)->report(true); }
  static void resumed(void* data, ext_idle_notification_v1*) { static_cast<WaylandIdleSource*>(data)->report(false); }
  static void kdeIdle(void* data, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleSource*>(data)->report(true); }
  static void kdeResumed(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<WaylandIdleSource*>(data)->report(false);
  }
  // Static listeners outlive every proxy they are attached to.
  static constexpr ext_idle_notification_v1_listener kNotificationListener = {idled, resumed};
  static constexpr org_kde_kwin_idle_timeout_listener kTimeoutListener = {kdeIdle, kdeResumed};

  // The compositor's "resumed" is someone's input: no client can reset its idle time.
  void report(bool idle) {
    // changed sees every transition. A resume is also reported as input with false, the value the
    // X11 source gives for moves and wheel steps.
    if (changed) changed(idle);
    if (!idle && input) input(false);
  }

  wl_display* display_;
  wl_registry* registry_;
  Globals globals_;
  // After construction exactly one of notification_ and timeout_ is non-null.
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle_timeout* timeout_ = nullptr;
};

}  // namespace

// Returns null with *why set on every failure. *compositor tells whether a compositor was reached
// at all, and *session is set once it was.
std::unique_ptr<IdleSource> OpenWaylandIdleSource(unsigned seconds, std::string* why, bool* compositor,
                                                  std::string* session) {
  *compositor = false;
  // Without either variable libwayland would try "wayland-0", which on an X11 session may be
  // another session's compositor.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // WAYLAND_SOCKET names an inherited descriptor. Either variable being non-empty is enough to
  // try.
  const char* socket = std::getenv("WAYLAND_SOCKET");
  if ((name == nullptr || *name == '\0') && (socket == nullptr || *socket == '\0')) {
    *why = "no Wayland compositor (WAYLAND_DISPLAY unset)";
    return nullptr;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    *why = "no Wayland compositor";
    return nullptr;
  }
  *compositor = true;
  // The socket libwayland connected to (none when it was handed one), as the saver's own
  // one-copy guard names it.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string path;
  // name is non-null here: with no socket, the earlier check required a non-empty WAYLAND_DISPLAY.
  // An absolute name needs no runtime directory. A relative one is resolved only when
  // XDG_RUNTIME_DIR is set; otherwise path stays empty.
  if ((socket == nullptr || *socket == '\0') && (name[0] == '/' || runtime != nullptr)) {
    path = platform::wayland::SocketPath(name, runtime != nullptr ? runtime : "");
  }
  *session = "wayland " + platform::wayland::SessionOf(display, path);
  wl_registry* registry = wl_display_get_registry(display);
  Globals globals;
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  // The roundtrip makes the compositor announce all its globals, so Globals is complete once it
  // returns.
  if (wl_display_roundtrip(display) < 0 || globals.seat == nullptr ||
      (globals.notifier == nullptr && globals.kdeIdle == nullptr)) {
    *why = globals.seat == nullptr ? "a Wayland compositor with no seat"
                                   : "a Wayland compositor with neither ext-idle-notify-v1 nor org_kde_kwin_idle";
    // Whatever was bound before the failure is destroyed, and the display goes last.
    if (globals.notifier != nullptr) ext_idle_notifier_v1_destroy(globals.notifier);
    if (globals.kdeIdle != nullptr) org_kde_kwin_idle_destroy(globals.kdeIdle);
    if (globals.seat != nullptr) wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return nullptr;
  }
  // From here on, the source owns the display, the registry and the proxies.
  auto source = std::make_unique<WaylandIdleSource>(display, registry, globals, seconds);
  source->session = *session;
  return source;
}
