#include "shell/linux/wayland/wayland_saver.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/linux/instance_guard_linux.h"
#include "platform/platform.h"
#include "render/gl_loader.h"
#include "shell/app.h"
#include "shell/controls.h"
#include "shell/drawing_size.h"
#include "shell/frame.h"
#include "shell/linux/hack_controls.h"
// The generated C header names a parameter "namespace", a C++ keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace {

// --- the probe --------------------------------------------------------------------------

struct ProbeGlobals {
  bool layerShell = false;
};

void probeGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
    static_cast<ProbeGlobals*>(data)->layerShell = true;
}
void probeGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kProbeListener = {probeGlobal, probeGlobalRemove};

// --- the compositor's answers, in bounded time ---------------------------------------------

// A compositor that accepts and never answers (stopped, or hung) must not hold the saver
// for ever: connecting and each start-up round trip give up after this long.
constexpr std::chrono::seconds kAnswerBound{3};
using Clock = std::chrono::steady_clock;

// The socket WAYLAND_DISPLAY names, as libwayland resolves it: an absolute path, or a name
// in XDG_RUNTIME_DIR.
std::string socketPath(const char* name, const char* runtime) {
  if (name[0] == '/') return name;
  return std::string(runtime) + "/" + name;
}

// Connects to the socket at PATH before the deadline. The file descriptor, or -1 with
// *timedOut set when the compositor's queue of connections stayed full until then.
int connectBy(const std::string& path, Clock::time_point deadline, bool* timedOut) {
  *timedOut = false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A blocking connect would wait on a full queue with no time-out: try again instead.
    if (errno != EAGAIN && errno != EINTR) {
      close(fd);
      return -1;
    }
    if (Clock::now() >= deadline) {
      *timedOut = true;
      close(fd);
      return -1;
    }
    platform::SleepMilliseconds(10);
  }
  // libwayland's own sockets block; its reads and writes never wait on them.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The compositor's identity for the one-copy guard: the socket file's device and inode (one
// socket, however WAYLAND_DISPLAY and XDG_RUNTIME_DIR spell it), else the peer's process.
std::string sessionOf(wl_display* display, const std::string& path) {
  struct stat info {};
  if (!path.empty() && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
    return "socket " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(wl_display_get_fd(display), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0) {
    return "process " + std::to_string(peer.pid);
  }
  return "unknown";
}

enum class Answer { Given, Closed, Silent };

void syncDone(void* data, wl_callback* callback, std::uint32_t) {
  *static_cast<bool*>(data) = true;
  wl_callback_destroy(callback);
}
const wl_callback_listener kSyncListener = {syncDone};

// wl_display_roundtrip with a deadline: every event the compositor sent before its answer is
// dispatched; Silent when no answer came in time, Closed when the connection broke.
Answer roundTripBy(wl_display* display, Clock::time_point deadline) {
  bool done = false;
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &kSyncListener, &done);
  Answer answer = Answer::Given;
  while (!done) {
    if (wl_display_dispatch_pending(display) < 0) {
      answer = Answer::Closed;
      break;
    }
    if (done) break;
    if (wl_display_prepare_read(display) != 0) continue;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      answer = Answer::Closed;
      break;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      wl_display_cancel_read(display);
      answer = Answer::Silent;
      break;
    }
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready > 0) {
      if (wl_display_read_events(display) < 0) {
        answer = Answer::Closed;
        break;
      }
    } else {
      wl_display_cancel_read(display);
      if (ready < 0 && errno != EINTR) {
        answer = Answer::Closed;
        break;
      }
    }
  }
  if (!done) wl_callback_destroy(sync);
  return answer;
}

// --- the run ----------------------------------------------------------------------------

struct Output;

// One layer surface over one output, with its EGL window and its own scaled target.
struct Surface {
  Output* output = nullptr;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  wl_egl_window* eglWindow = nullptr;
  EGLSurface eglSurface = EGL_NO_SURFACE;
  wl_callback* frameCallback = nullptr;
  int width = 0;  // in the output's logical pixels, as the compositor configured it
  int height = 0;
  int bufferScale = 1;
  int eglWidth = 0;  // what the EGL window was made or last resized to
  int eglHeight = 0;
  bool configured = false;
  bool swapIntervalSet = false;
  ScaledFrame scaled;
};

struct Output {
  std::uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  int scale = 1;
  std::unique_ptr<Surface> surface;
};

struct Run {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  std::uint32_t layerShellVersion = 0;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_touch* touch = nullptr;
  WaylandLayer layer = WaylandLayer::Overlay;
  bool surfacesAllowed = false;  // once the first round of globals is in
  EGLDisplay egl = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  bool sceneReady = false;
  std::vector<std::unique_ptr<Output>> outputs;
  std::chrono::steady_clock::time_point nextFrameAllowed{};
};

Run* gRun = nullptr;
WaylandProbe gPrepared;

const std::chrono::steady_clock::time_point kClockStart = std::chrono::steady_clock::now();
double secondsSinceStart() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kClockStart).count();
}

[[noreturn]] void failStartup(const char* text) {
  platform::ShowMessageBox(text, "Debug", platform::kIconInformation);
  platform::EndAfterStartupFailure();
}

bool ending() { return gRun->layer == WaylandLayer::Overlay; }

// Input: on the overlay, a key or a button pressed ends the run; motion never does.

void keyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void keyboardKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
  // Only a press: the release of the key that started the saver must not end it.
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED && ending()) platform::EndProcess(0);
}
void keyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
}
void keyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener kKeyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                                keyboardKey,    keyboardModifiers, keyboardRepeat};

void pointerEnter(void*, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);  // no cursor over the picture
}
void pointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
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
const wl_pointer_listener kPointerListener = {
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120};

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
  } else if (!keyboard && run.keyboard != nullptr) {
    canRelease ? wl_keyboard_release(run.keyboard) : wl_keyboard_destroy(run.keyboard);
    run.keyboard = nullptr;
  }
  if (pointer && run.pointer == nullptr) {
    run.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(run.pointer, &kPointerListener, nullptr);
  } else if (!pointer && run.pointer != nullptr) {
    canRelease ? wl_pointer_release(run.pointer) : wl_pointer_destroy(run.pointer);
    run.pointer = nullptr;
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

// Surfaces.

void destroySurface(Output& output) {
  std::unique_ptr<Surface> surface = std::move(output.surface);
  if (!surface) return;
  Run& run = *gRun;
  if (surface->eglSurface != EGL_NO_SURFACE) {
    // The context must not keep a surface that is going.
    if (eglGetCurrentSurface(EGL_DRAW) == surface->eglSurface) {
      eglMakeCurrent(run.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, run.context);
    }
    eglDestroySurface(run.egl, surface->eglSurface);
  }
  if (surface->eglWindow != nullptr) wl_egl_window_destroy(surface->eglWindow);
  if (surface->frameCallback != nullptr) wl_callback_destroy(surface->frameCallback);
  if (surface->layer != nullptr) zwlr_layer_surface_v1_destroy(surface->layer);
  if (surface->surface != nullptr) wl_surface_destroy(surface->surface);
}

Output* outputOf(zwlr_layer_surface_v1* layer) {
  for (auto& output : gRun->outputs) {
    if (output->surface && output->surface->layer == layer) return output.get();
  }
  return nullptr;
}

void layerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                    std::uint32_t height) {
  Surface& surface = *static_cast<Surface*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  // Anchored to all four edges, the surface is the output's size; a compositor that leaves
  // it to us (0) gets the smallest surface that still shows something until it says more.
  surface.width = std::max<int>(1, static_cast<int>(std::min<std::uint32_t>(width, 1u << 15)));
  surface.height = std::max<int>(1, static_cast<int>(std::min<std::uint32_t>(height, 1u << 15)));
  surface.configured = true;
}

void layerClosed(void*, zwlr_layer_surface_v1* layer) {
  // The compositor took the surface away (its output is going, or it will not show us):
  // the output keeps no surface; the others go on.
  if (Output* output = outputOf(layer)) destroySurface(*output);
}
const zwlr_layer_surface_v1_listener kLayerListener = {layerConfigure, layerClosed};

void createSurface(Output& output) {
  Run& run = *gRun;
  auto surface = std::make_unique<Surface>();
  surface->output = &output;
  surface->surface = wl_compositor_create_surface(run.compositor);
  const bool overlay = run.layer == WaylandLayer::Overlay;
  surface->layer = zwlr_layer_shell_v1_get_layer_surface(
      run.layerShell, surface->surface, output.output,
      overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "lumivane");
  zwlr_layer_surface_v1_set_anchor(surface->layer,
                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(surface->layer, 0, 0);
  zwlr_layer_surface_v1_set_exclusive_zone(surface->layer, -1);  // over panels, not beside them
  // 1 is "exclusive" in every version of the protocol (a plain true before version 4).
  zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layer, overlay ? 1 : 0);
  zwlr_layer_surface_v1_add_listener(surface->layer, &kLayerListener, surface.get());
  wl_region* opaque = wl_compositor_create_region(run.compositor);
  wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_set_opaque_region(surface->surface, opaque);
  wl_region_destroy(opaque);
  if (!overlay) {
    // A wallpaper takes no input: clicks reach what lies under it.
    wl_region* none = wl_compositor_create_region(run.compositor);
    wl_surface_set_input_region(surface->surface, none);
    wl_region_destroy(none);
  }
  wl_surface_commit(surface->surface);  // no buffer yet: asks for the first configure
  output.surface = std::move(surface);
}

// Outputs.

void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {}
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, std::int32_t factor) {
  static_cast<Output*>(data)->scale = std::clamp(factor, 1, 16);
}
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone,
                                            outputScale,    outputName, outputDescription};

void registryGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  Run& run = *gRun;
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && run.compositor == nullptr) {
    run.compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min<std::uint32_t>(version, 4)));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && run.layerShell == nullptr) {
    run.layerShellVersion = std::min<std::uint32_t>(version, 4);
    run.layerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, run.layerShellVersion));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && run.seat == nullptr &&
             run.layer == WaylandLayer::Overlay) {
    // Only the overlay listens: a wallpaper never ends on input.
    run.seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min<std::uint32_t>(version, 5)));
    wl_seat_add_listener(run.seat, &kSeatListener, nullptr);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 4)));
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    // An output that comes later is covered at once; the first ones once layer-shell is known.
    if (run.surfacesAllowed) createSurface(*output);
    run.outputs.push_back(std::move(output));
  }
}

void registryGlobalRemove(void*, wl_registry*, std::uint32_t name) {
  Run& run = *gRun;
  for (auto it = run.outputs.begin(); it != run.outputs.end(); ++it) {
    if ((*it)->name != name) continue;
    destroySurface(**it);
    if (wl_output_get_version((*it)->output) >= 3) {
      wl_output_release((*it)->output);
    } else {
      wl_output_destroy((*it)->output);
    }
    run.outputs.erase(it);
    return;
  }
}
const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

// EGL: desktop OpenGL 2.0, exactly 8 bits of red, green and blue (the first match can be a
// 10-bit one), no alpha where the driver has such a config (the surface is opaque anyway).

void setUpEgl(Run& run) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  run.egl = getPlatformDisplay != nullptr ? getPlatformDisplay(EGL_PLATFORM_WAYLAND_EXT, run.display, nullptr)
                                          : eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(run.display));
  if (run.egl == EGL_NO_DISPLAY || eglInitialize(run.egl, nullptr, nullptr) != EGL_TRUE ||
      eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    failStartup("Failed to initialize EGL");
  }
  const EGLint wanted[] = {EGL_SURFACE_TYPE,
                           EGL_WINDOW_BIT,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_BIT,
                           EGL_RED_SIZE,
                           8,
                           EGL_GREEN_SIZE,
                           8,
                           EGL_BLUE_SIZE,
                           8,
                           EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (eglChooseConfig(run.egl, wanted, configs, 64, &count) != EGL_TRUE) count = 0;
  EGLConfig chosen = nullptr;
  EGLint chosenAlpha = 0;
  for (EGLint i = 0; i < count; ++i) {
    EGLint r = 0, g = 0, b = 0, a = 0;
    eglGetConfigAttrib(run.egl, configs[i], EGL_RED_SIZE, &r);
    eglGetConfigAttrib(run.egl, configs[i], EGL_GREEN_SIZE, &g);
    eglGetConfigAttrib(run.egl, configs[i], EGL_BLUE_SIZE, &b);
    eglGetConfigAttrib(run.egl, configs[i], EGL_ALPHA_SIZE, &a);
    if (r != 8 || g != 8 || b != 8) continue;
    if (chosen == nullptr || (chosenAlpha != 0 && a == 0)) {
      chosen = configs[i];
      chosenAlpha = a;
    }
  }
  if (chosen == nullptr) failStartup("Failed to open window");
  run.config = chosen;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  run.context = eglCreateContext(run.egl, run.config, EGL_NO_CONTEXT, attributes);
  if (run.context == EGL_NO_CONTEXT) failStartup("Failed to open window");
}

// Makes the surface's EGL window (at its physical size) current; false when EGL refuses it.
bool makeCurrent(Run& run, Surface& surface) {
  const int scale = surface.output->scale;
  const int width = surface.width * scale;
  const int height = surface.height * scale;
  if (surface.eglWindow == nullptr) {
    surface.eglWindow = wl_egl_window_create(surface.surface, width, height);
    if (surface.eglWindow == nullptr) return false;
    auto createSurface = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
        eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    surface.eglSurface =
        createSurface != nullptr
            ? createSurface(run.egl, run.config, surface.eglWindow, nullptr)
            : eglCreateWindowSurface(run.egl, run.config, reinterpret_cast<EGLNativeWindowType>(surface.eglWindow),
                                     nullptr);
    if (surface.eglSurface == EGL_NO_SURFACE) return false;
  } else if (surface.eglWidth != width || surface.eglHeight != height) {
    wl_egl_window_resize(surface.eglWindow, width, height, 0, 0);
  }
  surface.eglWidth = width;
  surface.eglHeight = height;
  if (surface.bufferScale != scale) {
    wl_surface_set_buffer_scale(surface.surface, scale);
    surface.bufferScale = scale;
  }
  if (eglMakeCurrent(run.egl, surface.eglSurface, surface.eglSurface, run.context) != EGL_TRUE) return false;
  if (!surface.swapIntervalSet) {
    // The compositor's frame callbacks pace each surface; a swap must never wait as well.
    eglSwapInterval(run.egl, 0);
    surface.swapIntervalSet = true;
  }
  return true;
}

void frameDone(void* data, wl_callback* callback, std::uint32_t) {
  Surface& surface = *static_cast<Surface*>(data);
  wl_callback_destroy(callback);
  surface.frameCallback = nullptr;
}
const wl_callback_listener kFrameListener = {frameDone};

bool readyToDraw(const Surface& surface) { return surface.configured && surface.frameCallback == nullptr; }

void drawSurface(Run& run, Surface& surface, bool primary) {
  if (!makeCurrent(run, surface)) {
    // This output cannot be drawn; the others go on.
    std::fputs("lumivane: Wayland: a surface could not be drawn; that output stays uncovered\n", stderr);
    destroySurface(*surface.output);
    return;
  }
  if (!run.sceneReady) {
    // The loader lets go of the GL library once it has the entry points; GLFW holds a
    // reference of its own on X11, and here the shell does, for the whole run.
    dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    GlLoaderInit();  // an old driver still gets its chance to draw
    ApplyFirstGlState();
    setupScene();
    run.sceneReady = true;
  }
  const int width = surface.width * surface.output->scale;
  const int height = surface.height * surface.output->scale;
  if (primary) SetDrawingSize(width, height);
  advanceFrameSized(width, height, surface.scaled);
  if (primary) DrawFpsReadout(width, height);
  surface.frameCallback = wl_surface_frame(surface.surface);
  wl_callback_add_listener(surface.frameCallback, &kFrameListener, &surface);
  eglSwapBuffers(run.egl, surface.eglSurface);
}

// Draws every surface whose last frame the compositor has shown, unless the delay control
// holds them back; the rest wait for their frame callbacks (a hidden output never gets one).
void drawReadySurfaces(Run& run) {
  const auto now = std::chrono::steady_clock::now();
  if (now < run.nextFrameAllowed) return;
  bool drew = false;
  bool primary = true;
  // A surface can go while another is drawn (EGL refused it): walk by index.
  for (std::size_t i = 0; i < run.outputs.size(); ++i) {
    Surface* surface = run.outputs[i]->surface.get();
    if (surface == nullptr) continue;
    if (readyToDraw(*surface)) {
      drawSurface(run, *surface, primary);
      drew = true;
    }
    primary = false;
  }
  if (drew && gDisplayControls.delayMicroseconds > 0) {
    run.nextFrameAllowed = now + std::chrono::microseconds(gDisplayControls.delayMicroseconds);
  }
}

// How long the loop may sleep in poll: until the delay lets a ready surface draw, or for
// ever while every surface waits for the compositor.
int pollTimeout(const Run& run) {
  bool anyReady = false;
  for (const auto& output : run.outputs) anyReady = anyReady || (output->surface && readyToDraw(*output->surface));
  if (!anyReady) return -1;
  const auto now = std::chrono::steady_clock::now();
  if (now >= run.nextFrameAllowed) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(run.nextFrameAllowed - now).count();
  return static_cast<int>(std::min<long long>(wait, 1000));
}

[[noreturn]] void compositorGone() {
  // The session is over (or the compositor ended us): nothing is left to draw on.
  std::fputs("lumivane: the Wayland compositor is gone\n", stderr);
  platform::EndProcess(0);
}

// A round trip of the start-up: a compositor that stops answering now ends the run.
void startupRoundTrip(Run& run) {
  const Answer answer = roundTripBy(run.display, Clock::now() + kAnswerBound);
  if (answer == Answer::Closed) compositorGone();
  if (answer == Answer::Silent) {
    std::fputs("lumivane: the Wayland compositor did not answer within 3 s\n", stderr);
    platform::EndProcess(0);
  }
}

// One wait for the compositor: reads and dispatches what came, or returns at the timeout.
void waitForEvents(Run& run, int timeout) {
  while (wl_display_prepare_read(run.display) != 0) {
    if (wl_display_dispatch_pending(run.display) < 0) compositorGone();
  }
  if (wl_display_flush(run.display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(run.display);
    compositorGone();
  }
  pollfd fd{wl_display_get_fd(run.display), POLLIN, 0};
  const int ready = poll(&fd, 1, timeout);
  if (ready > 0) {
    if (wl_display_read_events(run.display) < 0) compositorGone();
  } else {
    wl_display_cancel_read(run.display);
    if (ready < 0 && errno != EINTR) compositorGone();
  }
  if (wl_display_dispatch_pending(run.display) < 0) compositorGone();
}

}  // namespace

WaylandProbe ProbeWayland() {
  WaylandProbe probe;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* socket = std::getenv("WAYLAND_SOCKET");
  probe.named = (name != nullptr && *name != '\0') || (socket != nullptr && *socket != '\0');
  if (!probe.named) {
    probe.why = "WAYLAND_DISPLAY is not set";
    return probe;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((socket == nullptr || *socket == '\0') && name != nullptr && name[0] != '/' &&
      (runtime == nullptr || *runtime == '\0')) {
    // libwayland would say so on a line of its own; one line, ours, is enough.
    probe.why = "XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY names no socket";
    return probe;
  }
  const Clock::time_point deadline = Clock::now() + kAnswerBound;
  const char* shownName = name != nullptr && *name != '\0' ? name : "WAYLAND_SOCKET";
  std::string path;
  if (socket != nullptr && *socket != '\0') {
    probe.display = wl_display_connect(nullptr);  // a connection the parent made: nothing to wait for
  } else {
    path = socketPath(name, runtime);
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
      // libwayland would print the whole path on a line of its own first.
      probe.why = "the socket path of WAYLAND_DISPLAY '" + ShownText(name) + "' is longer than " +
                  std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " bytes";
      return probe;
    }
    bool timedOut = false;
    const int fd = connectBy(path, deadline, &timedOut);
    if (timedOut) {
      probe.why = "the Wayland compositor at '" + ShownText(name) + "' did not answer within 3 s";
      return probe;
    }
    if (fd >= 0) probe.display = wl_display_connect_to_fd(fd);
  }
  if (probe.display == nullptr) {
    probe.why = "no Wayland compositor answers at '" + ShownText(shownName) + "'";
    return probe;
  }
  ProbeGlobals globals;
  wl_registry* registry = wl_display_get_registry(probe.display);
  wl_registry_add_listener(registry, &kProbeListener, &globals);
  const Answer answer = roundTripBy(probe.display, deadline);
  wl_registry_destroy(registry);
  probe.layerShell = answer == Answer::Given && globals.layerShell;
  if (!probe.layerShell) {
    if (answer == Answer::Given) {
      probe.why = "the Wayland compositor offers no layer-shell (zwlr_layer_shell_v1)";
    } else if (answer == Answer::Closed) {
      probe.why = "the Wayland compositor closed the connection";
    } else {
      probe.why = "the Wayland compositor at '" + ShownText(shownName) + "' did not answer within 3 s";
    }
    wl_display_disconnect(probe.display);
    probe.display = nullptr;
    return probe;
  }
  probe.session = sessionOf(probe.display, path);
  return probe;
}

void PrepareWaylandRun(const WaylandProbe& probe, WaylandLayer layer) {
  gPrepared = probe;
  gRun = new Run();
  gRun->layer = layer;
}

void RunWaylandSaver(LaunchOptions*) {
  // Lives until the process ends, as the GLFW shell's objects do.
  Run& run = *gRun;
  run.display = gPrepared.display;
  gSceneClock = secondsSinceStart;
  // A failure below the shell ends the run; the compositor takes our surfaces with us.
  platform::SetStartupFailureRelease([] {});
  run.registry = wl_display_get_registry(run.display);
  wl_registry_add_listener(run.registry, &kRegistryListener, nullptr);
  startupRoundTrip(run);
  if (run.compositor == nullptr || run.layerShell == nullptr) failStartup("Failed to open window");
  setUpEgl(run);
  run.surfacesAllowed = true;
  for (auto& output : run.outputs) createSurface(*output);
  startupRoundTrip(run);  // the first configure of each surface
  while (true) {
    drawReadySurfaces(run);
    waitForEvents(run, pollTimeout(run));
  }
}

bool CheckSingleInstancePerWaylandSession(const LaunchOptions& options) {
  if (options.mode != Default) return true;
  const char* role = gRun->layer == WaylandLayer::Background ? "wallpaper" : "saver";
  const std::string guard = std::string(kSingleInstanceName) + "@wayland " + role + " " + gPrepared.session;
  return platform::AcquireUnscopedInstanceGuard(guard.c_str());
}
