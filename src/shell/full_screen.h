// How the full-screen run's windows stand over the monitors. Windows: the primary is GLFW's
// full-screen window, each other monitor gets a borderless topmost window, and the system
// puts them where they are asked to go. X11: a window manager places, stacks and frames the
// windows it manages (it may ignore the place asked for, keep its panels above, or minimise
// a full-screen window that loses the focus), so every saver window stays out of its hands,
// as a locker's windows do: override-redirect, at its monitor's exact rectangle, above every
// other window, with the keyboard and the pointer taken by grabs.
#pragma once

struct GLFWwindow;
struct GLFWmonitor;

// The monitor GLFW makes the primary window full screen on, or null where the primary is
// opened as a hidden plain window that the caller readies, places and shows as a cover.
GLFWmonitor* PrimaryFullScreenMonitor();

// Readies a hidden window to stand over a monitor: from now on no window manager sees it.
void KeepFromWindowManager(GLFWwindow* window);

// Once the windows stand: the keyboard and the pointer go to the saver, whichever window had
// them before.
void TakeInput(GLFWwindow* primary);

// Whether a key event ends the run; ACTION is GLFW's, SCANCODE the platform's key number.
// Windows: every one. X11: a press or a repeat of a key that was not already down when the
// input was taken: the key that started the saver (a hot key, its repeats, its release) is
// still being held, and only a new press ends the run.
bool KeyEndsSaver(int scancode, int action);

// Once a second between frames: raises the saver's windows over any window that has
// risen since, and tries again for input that another program held at the start.
void KeepInputAndStacking(GLFWwindow* const* windows, int count);

// The X client resource base of the saver's own windows, whose windows and grabs the
// session's watchers never take for a locker's (0 where windows have no such id).
unsigned long OwnWindowsClient();
