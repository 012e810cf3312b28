// The Wayland saver's run, shared by the files of the shell, one concern each:
//   wayland_saver.cpp         the probe, the registry, start-up and the loop
//   compositor_connection.cpp connecting and round trips, bounded in time
//   seat_input.cpp            keys, buttons and touches that end the saver
//   outputs.cpp               outputs and the layer surface over each
//   egl_surfaces.cpp          EGL, and drawing each surface at its compositor's pace
//   locker.cpp                the session's screen locker, which always wins
#pragma once

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/controls.h"
#include "shell/linux/wayland/wayland_saver.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace wayland_shell {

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
  bool keyboardFocus = false;  // one of our surfaces has the keyboard
  bool keyboardLeft = false;   // it lost the keyboard since the last look
  std::string socketPath;      // the compositor's, for a second connection; empty if unknown
  WaylandLayer layer = WaylandLayer::Overlay;
  bool surfacesAllowed = false;  // once the first round of globals is in
  EGLDisplay egl = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  bool sceneReady = false;
  std::vector<std::unique_ptr<Output>> outputs;
  std::chrono::steady_clock::time_point nextFrameAllowed{};
};

// The process's one run; lives until the process ends, as the GLFW shell's objects do.
extern Run* gRun;

// A start-up that cannot go on: the message box's line, then the failure's end.
[[noreturn]] void FailStartup(const char* text);

// seat_input.cpp: the seat of the overlay, whose keys, buttons and touches end the run.
void BindSeat(Run& run, wl_registry* registry, std::uint32_t name, std::uint32_t version);

// outputs.cpp: each output gets a layer surface once surfaces are allowed; one that goes
// takes its surface with it.
void AddOutput(Run& run, wl_registry* registry, std::uint32_t name, std::uint32_t version);
void RemoveOutput(Run& run, std::uint32_t name);
void CoverOutput(Run& run, Output& output);
void UncoverOutput(Run& run, Output& output);
// Asks again for the exclusive keyboard on every surface shown so far (a new keyboard).
void AskForKeyboardAgain(Run& run);

// locker.cpp: true when another client holds the compositor's input inhibitor (swaylock where
// there is no session lock), asked on a connection of its own to the socket at PATH. False
// where the compositor has no inhibitor or the socket is unknown.
bool LockerHoldsInput(const std::string& path);
// After each round of events: true when the keyboard left our surfaces for another client,
// which a locker does (our own surfaces pass it among themselves).
bool KeyboardTakenAway(Run& run);

// From the start of an overlay run: a run that has drawn no frame for 5 s (its loop stuck,
// in the GL driver say, or every output out of sight) ends with 0 on a thread of its own, so
// that a stuck saver never keeps the keyboard focus. The first frame has longer.
void WatchForStalls();
// After each frame handed to the compositor.
void NoteSurfaceDrawn();

// egl_surfaces.cpp: one context for every surface, each surface drawn when its compositor
// has shown the last frame.
void SetUpEgl(Run& run);
void ReleaseEglSurface(Run& run, Surface& surface);
void DrawReadySurfaces(Run& run);
// How long the loop may sleep: -1 while every surface waits for the compositor.
int PollTimeout(const Run& run);

}  // namespace wayland_shell
