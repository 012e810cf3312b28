#include "shell/windowing.h"

// Win32 is GLFW's only platform here.
bool ChooseWindowingPlatform() { return true; }
