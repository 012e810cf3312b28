// lumivane-x-desk: pieces of a desktop that the full-screen saver must cover or live with.
//   lumivane-x-desk dock X Y WIDTH HEIGHT #RRGGBB   a panel: a dock window with a strut at the
//                                                   top of its monitor, above normal windows
//   lumivane-x-desk hold-keyboard SECONDS           holds an active keyboard grab, as an open
//                                                   menu does, then lets go ("released")
//   lumivane-x-desk hold-input SECONDS              the same with the pointer too, as a menu
//                                                   holds both
//   lumivane-x-desk framed-lock                     a stand-in for a locker that the window
//                                                   manager frames: a managed full-screen
//                                                   window, then the keyboard and pointer
//                                                   grabs, tried for 2 s as lockers try them
//                                                   ("locked" once both are held)
//   lumivane-x-desk input-grab 1|2                  a locker that makes no window and grabs
//                                                   the keyboard through the input extension
//                                                   alone (XInput 1's GrabDevice on the
//                                                   keyboard device, XInput 2's XIGrabDevice
//                                                   on the master keyboard), retried every
//                                                   100 ms for 8 s as GTK 3 lockers retry
//                                                   ("locked" once held)
//   lumivane-x-desk keyboard-free                   whether another client may grab the
//                                                   keyboard now: prints "free" (status 0)
//                                                   or "held" (status 1), as a locker would
//                                                   find it
// Each prints "ready" once it stands ("locked" for framed-lock), and runs until killed or its
// time is up.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: lumivane-x-desk dock X Y WIDTH HEIGHT #RRGGBB\n"
               "       lumivane-x-desk hold-keyboard SECONDS\n"
               "       lumivane-x-desk hold-input SECONDS\n"
               "       lumivane-x-desk framed-lock\n"
               "       lumivane-x-desk input-grab 1|2\n"
               "       lumivane-x-desk keyboard-free\n");
  return 2;
}

void waitForMap(Display* display, Window window) {
  XEvent event;
  do XWindowEvent(display, window, StructureNotifyMask, &event);
  while (event.type != MapNotify);
}

int dock(Display* display, int x, int y, int width, int height, const char* colourName) {
  const int screen = DefaultScreen(display);
  XColor colour{};
  if (XParseColor(display, DefaultColormap(display, screen), colourName, &colour) == 0 ||
      XAllocColor(display, DefaultColormap(display, screen), &colour) == 0) {
    std::fprintf(stderr, "lumivane-x-desk: not a colour: %s\n", colourName);
    return 2;
  }
  XSetWindowAttributes attributes{};
  attributes.background_pixel = colour.pixel;
  attributes.event_mask = StructureNotifyMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dockType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dockType), 1);
  // A top strut over the panel's own span: left, right, top, bottom, then the start and end
  // of each side's span.
  long strut[12] = {0, 0, y + height, 0, 0, 0, 0, 0, x, x + width - 1, 0, 0};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 4);
  // Every window manager honours the place a dock asks for.
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PMinSize | PMaxSize;
  hints.x = x, hints.y = y, hints.width = hints.min_width = hints.max_width = width;
  hints.height = hints.min_height = hints.max_height = height;
  XSetWMNormalHints(display, window, &hints);
  XStoreName(display, window, "lumivane-test-dock");
  XMapWindow(display, window);
  waitForMap(display, window);
  std::printf("ready\n");
  std::fflush(stdout);
  XEvent event;
  while (true) XNextEvent(display, &event);
}

bool grabPointer(Display* display, Window window) {
  return XGrabPointer(display, window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
         GrabSuccess;
}

int holdKeyboard(Display* display, int seconds, bool pointerToo) {
  const Window root = DefaultRootWindow(display);
  if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess ||
      (pointerToo && !grabPointer(display, root))) {
    std::fprintf(stderr, "lumivane-x-desk: the keyboard or the pointer is held already\n");
    return 1;
  }
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  sleep(static_cast<unsigned>(seconds));
  XUngrabKeyboard(display, CurrentTime);
  XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  std::printf("released\n");
  return 0;
}

int framedLock(Display* display) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = StructureNotifyMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, DisplayWidth(display, screen),
                                      DisplayHeight(display, screen), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWEventMask, &attributes);
  Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&fullScreen), 1);
  XStoreName(display, window, "lumivane-test-framed-lock");
  XMapWindow(display, window);
  waitForMap(display, window);
  bool keyboard = false, pointer = false;
  for (int tries = 0; tries < 40 && !(keyboard && pointer); ++tries) {
    if (!keyboard) {
      keyboard = XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    }
    if (!pointer) pointer = grabPointer(display, window);
    if (!(keyboard && pointer)) usleep(50000);
  }
  if (!(keyboard && pointer)) {
    std::fprintf(stderr, "lumivane-x-desk: cannot grab the %s\n", keyboard ? "pointer" : "keyboard");
    return 1;
  }
  XSync(display, False);
  std::printf("locked\n");
  std::fflush(stdout);
  XEvent event;
  while (true) XNextEvent(display, &event);
}

// One try of XInput 1's grab of the core keyboard's device.
bool grabDevice1(Display* display, Window root) {
  int count = 0;
  XDeviceInfo* devices = XListInputDevices(display, &count);
  bool held = false;
  for (int i = 0; i < count && !held; ++i) {
    if (devices[i].use != IsXExtensionKeyboard) continue;  // XInput 1 opens no master device
    XDevice* device = XOpenDevice(display, devices[i].id);
    if (device == nullptr) continue;
    held = XGrabDevice(display, device, root, False, 0, nullptr, GrabModeAsync, GrabModeAsync, CurrentTime) ==
           GrabSuccess;
    if (!held) XCloseDevice(display, device);
  }
  XFreeDeviceList(devices);
  return held;
}

// One try of XInput 2's grab of the master keyboard.
bool grabDevice2(Display* display, Window root) {
  int keyboard = 0;
  XIGetClientPointer(display, None, &keyboard);
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllMasterDevices, &count);
  for (int i = 0; i < count; ++i) {
    if (devices[i].use == XIMasterKeyboard) keyboard = devices[i].deviceid;
  }
  XIFreeDeviceInfo(devices);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_KeyPress);
  XIEventMask mask{keyboard, sizeof bits, bits};
  return XIGrabDevice(display, keyboard, root, CurrentTime, None, XIGrabModeAsync, XIGrabModeAsync, False, &mask) ==
         GrabSuccess;
}

int inputGrab(Display* display, int version) {
  int opcode = 0, event = 0, error = 0;
  int major = 2, minor = 0;
  if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error) != True ||
      (version == 2 && XIQueryVersion(display, &major, &minor) != Success)) {
    std::fprintf(stderr, "lumivane-x-desk: no XInput %d\n", version);
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  for (int tries = 0; tries < 80; ++tries) {
    if (version == 1 ? grabDevice1(display, root) : grabDevice2(display, root)) {
      XSync(display, False);
      std::printf("locked\n");
      std::fflush(stdout);
      XEvent event;
      while (true) XNextEvent(display, &event);
    }
    usleep(100000);
  }
  std::fprintf(stderr, "lumivane-x-desk: cannot grab the keyboard\n");
  return 1;
}

int keyboardFree(Display* display) {
  const int result =
      XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  XSync(display, False);
  std::printf(result == GrabSuccess ? "free\n" : "held\n");
  return result == GrabSuccess ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "lumivane-x-desk: cannot open the display\n");
    return 1;
  }
  if (std::strcmp(argv[1], "dock") == 0 && argc == 7) {
    return dock(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
  }
  if (std::strcmp(argv[1], "hold-keyboard") == 0 && argc == 3) return holdKeyboard(display, std::atoi(argv[2]), false);
  if (std::strcmp(argv[1], "hold-input") == 0 && argc == 3) return holdKeyboard(display, std::atoi(argv[2]), true);
  if (std::strcmp(argv[1], "framed-lock") == 0 && argc == 2) return framedLock(display);
  if (std::strcmp(argv[1], "input-grab") == 0 && argc == 3 && (std::atoi(argv[2]) == 1 || std::atoi(argv[2]) == 2)) {
    return inputGrab(display, std::atoi(argv[2]));
  }
  if (std::strcmp(argv[1], "keyboard-free") == 0 && argc == 2) return keyboardFree(display);
  return usage();
}
