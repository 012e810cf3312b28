// Input on the overlay: a key or a button pressed, or a touch, ends the run; motion never
// does. A wallpaper binds no seat at all.
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "shell/linux/wayland/wayland_run.h"

namespace wayland_shell {
namespace {

bool ending() { return gRun->layer == WaylandLayer::Overlay; }

void keyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
  gRun->signs.KeyboardEntered(surface);
}
void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface* surface) { gRun->signs.KeyboardLeft(surface); }
void keyboardKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
  // Only a press: the release of the key that started the saver must not end it.
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED && ending()) platform::EndProcess(0);
}
void keyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
}
void keyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener kKeyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                                keyboardKey,    keyboardModifiers, keyboardRepeat};

void pointerEnter(void*, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t, wl_fixed_t) {
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);  // no cursor over the picture
  gRun->signs.PointerEntered(surface);
}
void pointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface* surface) { gRun->signs.PointerLeft(surface); }
void pointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void pointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
  if (state == WL_POINTER_BUTTON_STATE_PRESSED && ending()) platform::EndProcess(0);
}
void pointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
// Set by name: newer libwayland headers add members (wl_pointer 9's axis_relative_direction),
// whose events never come at the seat version bound here, and they stay null.
wl_pointer_listener makePointerListener() {
  wl_pointer_listener listener{};
  listener.enter = pointerEnter;
  listener.leave = pointerLeave;
  listener.motion = pointerMotion;
  listener.button = pointerButton;
  listener.axis = pointerAxis;
  listener.frame = pointerFrame;
  listener.axis_source = pointerAxisSource;
  listener.axis_stop = pointerAxisStop;
  listener.axis_discrete = pointerAxisDiscrete;
  listener.axis_value120 = pointerAxisValue120;
  return listener;
}
const wl_pointer_listener kPointerListener = makePointerListener();

void touchDown(void*, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*, std::int32_t, wl_fixed_t, wl_fixed_t) {
  if (ending()) platform::EndProcess(0);  // a tap is a touch screen's click
}
void touchUp(void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {}
void touchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void touchFrame(void*, wl_touch*) {}
void touchCancel(void*, wl_touch*) {}
void touchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void touchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}
const wl_touch_listener kTouchListener = {touchDown,   touchUp,    touchMotion,     touchFrame,
                                          touchCancel, touchShape, touchOrientation};

// Devices come and go with the seat's capabilities: a virtual keyboard exists only while it types.
void seatCapabilities(void*, wl_seat* seat, std::uint32_t caps) {
  Run& run = *gRun;
  const bool keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool touch = (caps & WL_SEAT_CAPABILITY_TOUCH) != 0;
  const bool canRelease = wl_seat_get_version(seat) >= 3;
  if (keyboard && run.keyboard == nullptr) {
    run.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(run.keyboard, &kKeyboardListener, nullptr);
    AwaitKeyboard(run);
  } else if (!keyboard && run.keyboard != nullptr) {
    canRelease ? wl_keyboard_release(run.keyboard) : wl_keyboard_destroy(run.keyboard);
    run.keyboard = nullptr;
    run.signs.KeyboardWent();
  }
  if (pointer && run.pointer == nullptr) {
    run.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(run.pointer, &kPointerListener, nullptr);
  } else if (!pointer && run.pointer != nullptr) {
    canRelease ? wl_pointer_release(run.pointer) : wl_pointer_destroy(run.pointer);
    run.pointer = nullptr;
    run.signs.PointerWent();
  }
  if (touch && run.touch == nullptr) {
    run.touch = wl_seat_get_touch(seat);
    wl_touch_add_listener(run.touch, &kTouchListener, nullptr);
  } else if (!touch && run.touch != nullptr) {
    canRelease ? wl_touch_release(run.touch) : wl_touch_destroy(run.touch);
    run.touch = nullptr;
  }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

}  // namespace

void BindSeat(Run& run, wl_registry* registry, std::uint32_t name, std::uint32_t version) {
  // Only the overlay listens: a wallpaper never ends on input.
  if (run.seat != nullptr || run.layer != WaylandLayer::Overlay) return;
  run.seat =
      static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min<std::uint32_t>(version, 5)));
  wl_seat_add_listener(run.seat, &kSeatListener, nullptr);
}

}  // namespace wayland_shell
