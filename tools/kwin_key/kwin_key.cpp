// lumivane-kwin-key [--pause MS] CODE: on the KWin of WAYLAND_DISPLAY, presses and releases the
// key of evdev code CODE (16: q) through org_kde_kwin_fake_input, after MS milliseconds
// (default 400) so that clients can bind the seat's keyboard once the fake device appears.
// KWin grants fake input to any client only when started with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. Prints "pressed at <ns>" (CLOCK_REALTIME). Exits 0 when
// KWin took it all, 1 otherwise.
#include <time.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace {

constexpr std::uint32_t kKeyboardKeySince = 4;

struct Globals {
  org_kde_kwin_fake_input* input = nullptr;
  std::uint32_t version = 0;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= kKeyboardKeySince) {
    globals->version = kKeyboardKeySince;
    globals->input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, kKeyboardKeySince));
  }
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {global, globalRemove};

long long realtimeNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void sleepMs(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  long pause = 400;
  int at = 1;
  if (argc == 4 && std::strcmp(argv[1], "--pause") == 0) {
    pause = std::atol(argv[2]);
    at = 3;
  }
  if (argc != at + 1) {
    std::fprintf(stderr, "usage: lumivane-kwin-key [--pause MS] CODE\n");
    return 2;
  }
  const auto code = static_cast<std::uint32_t>(std::strtoul(argv[at], nullptr, 10));
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "lumivane-kwin-key: no Wayland compositor\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.input == nullptr) {
    std::fprintf(stderr, "lumivane-kwin-key: no org_kde_kwin_fake_input (version 4) here\n");
    wl_display_disconnect(display);
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(globals.input, "lumivane-kwin-key", "end-to-end tests");
  wl_display_roundtrip(display);
  sleepMs(pause);
  std::printf("pressed at %lld\n", realtimeNs());
  std::fflush(stdout);
  org_kde_kwin_fake_input_keyboard_key(globals.input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
  wl_display_roundtrip(display);
  sleepMs(50);
  org_kde_kwin_fake_input_keyboard_key(globals.input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
  const bool ok = wl_display_roundtrip(display) >= 0;
  org_kde_kwin_fake_input_destroy(globals.input);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return ok ? 0 : 1;
}
