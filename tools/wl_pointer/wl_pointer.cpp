// lumivane-wl-pointer [--pause MS] [--hold MS] move X Y | click X Y
// Makes a virtual pointer on the compositor of WAYLAND_DISPLAY (zwlr_virtual_pointer_v1),
// waits --pause milliseconds (default 400) so that clients can bind the seat's new pointer,
// then moves it to X Y in the output layout's pixels and, for click, presses and releases
// the left button there. --hold keeps the pointer that long afterwards (the compositor shows
// a cursor only while a pointer device exists). Prints "pressed at <ns>" (CLOCK_REALTIME)
// for a click. Exits 0 when the compositor took it all, 1 otherwise.
#include <time.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT

struct OutputPlace;

struct Globals {
  wl_seat* seat = nullptr;
  std::vector<std::unique_ptr<OutputPlace>> outputs;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
  std::int32_t layoutRight = 0;  // the layout's extent, from the outputs' positions and modes
  std::int32_t layoutBottom = 0;
};

struct OutputPlace {
  Globals* globals;
  wl_output* output = nullptr;
  std::int32_t x = 0, y = 0;
};

void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {
  auto* place = static_cast<OutputPlace*>(data);
  place->x = x;
  place->y = y;
}
void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
  auto* place = static_cast<OutputPlace*>(data);
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  if (place->x + width > place->globals->layoutRight) place->globals->layoutRight = place->x + width;
  if (place->y + height > place->globals->layoutBottom) place->globals->layoutBottom = place->y + height;
}
void outputDone(void*, wl_output*) {}
void outputScale(void*, wl_output*, std::int32_t) {}
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone, outputScale, nullptr, nullptr};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    globals->outputs.push_back(std::make_unique<OutputPlace>());
    OutputPlace& place = *globals->outputs.back();
    place.globals = globals;
    place.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    wl_output_add_listener(place.output, &kOutputListener, &place);
  }
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {global, globalRemove};

std::uint32_t nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

void sleepMs(long ms) {
  if (ms <= 0) return;
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

int usage() {
  std::fputs("usage: lumivane-wl-pointer [--pause MS] [--hold MS] move X Y | click X Y\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  long pauseMs = 400;
  long holdMs = 0;
  while (i + 1 < argc && (std::strcmp(argv[i], "--pause") == 0 || std::strcmp(argv[i], "--hold") == 0)) {
    (std::strcmp(argv[i], "--pause") == 0 ? pauseMs : holdMs) = std::strtol(argv[i + 1], nullptr, 10);
    i += 2;
  }
  if (argc - i != 3) return usage();
  const std::string action = argv[i];
  if (action != "move" && action != "click") return usage();
  const std::uint32_t x = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
  const std::uint32_t y = static_cast<std::uint32_t>(std::strtoul(argv[i + 2], nullptr, 10));

  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("lumivane-wl-pointer: no Wayland compositor\n", stderr);
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  wl_display_roundtrip(display);  // the outputs' modes
  if (globals.manager == nullptr || globals.layoutRight <= 0 || globals.layoutBottom <= 0) {
    std::fputs("lumivane-wl-pointer: the compositor offers no virtual pointer (or no output)\n", stderr);
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
  wl_display_roundtrip(display);
  sleepMs(pauseMs);
  zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), x, y, static_cast<std::uint32_t>(globals.layoutRight),
                                          static_cast<std::uint32_t>(globals.layoutBottom));
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
  if (action == "click") {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("pressed at %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    zwlr_virtual_pointer_v1_button(pointer, nowMs(), kLeftButton, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, nowMs(), kLeftButton, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
  }
  const bool ok = wl_display_roundtrip(display) >= 0;
  sleepMs(holdMs);
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  for (auto& place : globals.outputs) wl_output_destroy(place->output);
  zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
  if (globals.seat != nullptr) wl_seat_destroy(globals.seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return ok ? 0 : 1;
}
