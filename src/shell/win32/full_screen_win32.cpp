#include <GLFW/glfw3.h>

#include "shell/full_screen.h"

// Windows places and stacks the saver's windows as asked, and gives the full-screen window
// the keyboard: nothing to do beyond GLFW's own full screen.
GLFWmonitor* PrimaryFullScreenMonitor() { return glfwGetPrimaryMonitor(); }
void KeepFromWindowManager(GLFWwindow*) {}
void TakeInput(GLFWwindow*) {}
bool KeyEndsSaver(int, int) { return true; }
void KeepInputAndStacking(GLFWwindow* const*, int) {}
unsigned long OwnWindowsClient() { return 0; }
