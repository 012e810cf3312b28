// Preview mode: the saver's window inside a window of another program, the preview host.
#pragma once

#include "platform/platform.h"

struct GLFWwindow;

// The entry point the preview adds to GLFW (a C entry point like GLFW's own): wraps an
// existing native window in a GLFW window with a GL context. Uses the hints current at the
// call; null after reporting through the GLFW error callback.
extern "C" GLFWwindow* glfwAdoptNativeWindow(NativeWindow window, GLFWwindow* share);

// The window the preview draws in, for the given host. Windows: a borderless child window of
// our own that covers the host's client area, as the settings dialog expects (it stops a
// preview by closing that child, and reuses the host); 0 when the host is no window. X11:
// the host itself, since xscreensaver's hosts expect drawing into the window they give (the
// adoption puts a window of its own inside it).
NativeWindow MakePreviewWindow(NativeWindow host);

// Keeps an adopted window in step with its host between frames: its size follows the host's
// (the size callback follows from GLFW's own events). False once the preview's own window is
// gone, destroyed from outside: the run is over.
bool FollowPreviewHost(GLFWwindow* window);
