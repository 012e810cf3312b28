// Which of the windowing library's platforms the saver's GLFW windows use.
#pragma once

// Called before glfwInit. Linux: GLFW windows are X11 windows (the Wayland run has a shell of
// its own), but GLFW 3.4 built for both picks Wayland whenever a compositor answers. False,
// after one line on standard error, when this GLFW cannot draw through X11 at all.
bool ChooseWindowingPlatform();
