// The Wayland saver's run, shared by the files of the shell, one concern each:
//   wayland_saver.cpp         the probe, the registry, start-up and the loop
//   seat_input.cpp            keys, buttons and touches that end the saver
//   outputs.cpp               outputs and the layer surface over each
//   egl_surfaces.cpp          EGL, and drawing each surface at its compositor's pace
//   locker.cpp                the screen locker's signs read off our surfaces, which the
//                             session's LockerSigns judge
#pragma once

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/wayland_connection.h"
#include "session/linux/wayland/locker_signs.h"
#include "shell/controls.h"
#include "shell/linux/wayland/wayland_saver.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace wayland_shell {

using platform::wayland::Answer;
using platform::wayland::Clock;
using platform::wayland::kAnswerBound;
using platform::wayland::RoundTripBy;

struct Output;

// One layer surface over one output, with its EGL window and its own scaled target.
struct Surface {
  Output* output = nullptr;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  wl_egl_window* eglWindow = nullptr;
  EGLSurface eglSurface = EGL_NO_SURFACE;
  wl_callback* frameCallback = nullptr;
  Clock::time_point frameAskedAt{};  // when frameCallback was asked for
  int width = 0;  // in the output's logical pixels, as the compositor configured it
  int height = 0;
  int bufferScale = 1;
  int eglWidth = 0;  // what the EGL window was made or last resized to
  int eglHeight = 0;
  bool configured = false;
  bool drawn = false;          // EGL has shown a frame on it
  wl_buffer* blank = nullptr;  // the see-through buffer that maps it before the first frame
  bool swapIntervalSet = false;
  ScaledFrame scaled;
};

struct Output {
  std::uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  int scale = 1;
  std::unique_ptr<Surface> surface;
  // The surface it had before the stack was renewed: shown until the new one has drawn.
  std::unique_ptr<Surface> retiring;
};

struct Run {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  std::uint32_t layerShellVersion = 0;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_touch* touch = nullptr;
  // What the seat's focus on our surfaces tells of a screen locker.
  session::wayland::LockerSigns signs;
  bool restacking = false;  // new surfaces are on their way below a possible locker's
  // After the old surfaces went: the compositor's answer to the ask for the keyboard that
  // followed, which ends the restacking.
  wl_callback* retiredAnswer = nullptr;
  int blankFramesShown = 0;  // frames the compositor sent for the see-through start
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
// New surfaces over every output, below any overlay made since ours; the old ones stay shown
// until the new ones have drawn (RetireOldSurfaces), and the restacking lasts until the
// compositor has answered the ask for the keyboard that follows their going.
void RenewSurfaces(Run& run);
void RetireOldSurfaces(Run& run);
// Tells the compositor the surface hides what lies under it, from its next commit on.
void MarkOpaque(Run& run, Surface& surface);
// The see-through buffer of the surface's size, attached and committed (false without wl_shm).
bool MapBlank(Run& run, Surface& surface);

// locker.cpp: what the saver does for the screen locker's signs; it never takes what a locker
// needs (the input inhibitor, a session lock).
// Maps each surface with a see-through buffer, then waits a moment for the keyboard and, on a
// compositor with the session-lock protocol, for a frame: why the session is locked when a
// keyboard exists and the compositor gave it to none of our surfaces (a locker holds it), or
// when such a compositor sends no frame (a lock hides every other surface); else null.
// Nothing is drawn before this answer.
const char* LockedAtStart(Run& run);
// After each round of events: why the saver must step aside (a phrase), or null. Renews the
// surfaces after a bounce.
const char* LockerSign(Run& run);
// How long the loop may sleep before LockerSign must look again (-1: no limit).
int LockerPollTimeout(const Run& run);
// A keyboard came to the seat: it must reach one of our surfaces soon.
void AwaitKeyboard(Run& run);

// egl_surfaces.cpp: one context for every surface, each surface drawn when its compositor
// has shown the last frame.
void SetUpEgl(Run& run);
void ReleaseEglSurface(Run& run, Surface& surface);
void DrawReadySurfaces(Run& run);
// How long the loop may sleep: -1 while every surface waits for the compositor.
int PollTimeout(const Run& run);

}  // namespace wayland_shell
