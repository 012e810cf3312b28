// The saver on a Wayland session: one layer-shell surface over each output, drawn through
// EGL with the same program, scene and frame path as the GLFW windows. GLFW 3.3 has no
// layer-shell, and an ordinary window there is drawn under panels and notifications.
#pragma once

#include <string>

#include "shell/launch.h"

struct wl_display;

// What the environment's compositor offers, asked once before the run chooses its display.
struct WaylandProbe {
  bool named = false;             // WAYLAND_DISPLAY (or WAYLAND_SOCKET) is set
  wl_display* display = nullptr;  // the open connection, when one could be made
  bool layerShell = false;        // zwlr_layer_shell_v1 is offered
  std::string why;                // when not usable: why, as one phrase
  // Which compositor answered, however its socket was spelt: the socket's device and inode,
  // or its process where the connection came without a path (WAYLAND_SOCKET).
  std::string session;
  bool usable() const { return display != nullptr && layerShell; }
};

// Connects to the compositor the environment names and looks for layer-shell. An unusable
// compositor's connection is closed again.
WaylandProbe ProbeWayland();

enum class WaylandLayer {
  Overlay,     // above every window and panel; a key or a button ends it
  Background,  // under every window, input passes through; only a signal ends it
};

// Hands the probed connection to the next RunWaylandSaver; it takes ownership.
void PrepareWaylandRun(const WaylandProbe& probe, WaylandLayer layer);

// The drawing modes' owner on Wayland (in place of RunSaver). Ends the process with 0 on a
// key or a button (overlay layer) and when the compositor goes; a signal ends it by that signal.
void RunWaylandSaver(LaunchOptions* options);

// The one-copy rule of the run without a switch, per compositor: one saver, and apart from
// it one wallpaper (--background), which a saver must not stop from starting.
bool CheckSingleInstancePerWaylandSession(const LaunchOptions& options);
