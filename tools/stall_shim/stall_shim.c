/* LD_PRELOAD library for the saver's Linux build (GLFW is a shared library there): after
 * LV_STALL_AFTER buffer swaps (default 20), the next swap never returns, as a frame stuck in
 * a graphics driver would; the test sees whether the saver still lets go of the keyboard. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct GLFWwindow GLFWwindow;

void glfwSwapBuffers(GLFWwindow* window) {
  static void (*real)(GLFWwindow*);
  static long swaps;
  static long after = -1;
  if (real == NULL) real = (void (*)(GLFWwindow*))dlsym(RTLD_NEXT, "glfwSwapBuffers");
  if (after < 0) {
    const char* text = getenv("LV_STALL_AFTER");
    after = text != NULL ? atol(text) : 20;
  }
  if (++swaps > after) {
    for (;;) pause();
  }
  real(window);
}
