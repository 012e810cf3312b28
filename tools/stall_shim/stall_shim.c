/* LD_PRELOAD library for the saver's Linux build (GLFW and EGL are shared libraries there):
 * after LV_STALL_AFTER buffer swaps (default 20), the next swap never returns, as a frame stuck
 * in a graphics driver would; the test sees whether the saver still lets go of the keyboard. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct GLFWwindow GLFWwindow;

/* Counts a swap; after LV_STALL_AFTER of them, never returns. */
static void countSwap(void) {
  static long swaps;
  static long after = -1;
  if (after < 0) {
    const char* text = getenv("LV_STALL_AFTER");
    after = text != NULL ? atol(text) : 20;
  }
  if (++swaps > after) {
    for (;;) pause();
  }
}

/* X11: GLFW's swap. */
void glfwSwapBuffers(GLFWwindow* window) {
  static void (*real)(GLFWwindow*);
  if (real == NULL) real = (void (*)(GLFWwindow*))dlsym(RTLD_NEXT, "glfwSwapBuffers");
  countSwap();
  real(window);
}

/* Wayland: EGL's own. */
unsigned eglSwapBuffers(void* display, void* surface) {
  static unsigned (*real)(void*, void*);
  if (real == NULL) real = (unsigned (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
  countSwap();
  return real(display, surface);
}
