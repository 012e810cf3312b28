#include "shell/main_loop.h"

#include <GLFW/glfw3.h>

#include "platform/platform.h"
#include "session/saver_watch.h"
#include "shell/frame.h"
#include "shell/frame_pacer.h"
#include "shell/app.h"
#include "shell/controls.h"
#include "shell/drawing_size.h"
#include "shell/preview.h"
#include "shell/monitors.h"

namespace {
FrameObserver frameObserver = nullptr;
}

void SetFrameObserver(FrameObserver observer) { frameObserver = observer; }

void RunMainLoop() {
  setupScene();
  GLFWwindow* window = gScreensaverApp->window;
  const LaunchOptions* options = gLaunchOptions;
  bool running = true;
  while (true) {
    advanceFrame();
    DrawFpsReadout(WindowWidth, WindowHeight, gFrame.quad, gSceneClock);
    if (frameObserver != nullptr) frameObserver(WindowWidth, WindowHeight, gFrame.scene->getTime());
    glfwSwapBuffers(window);  // waits for the vertical blank, where the display has one
    session::FrameShown();
    DrawOtherMonitors(window);
    PaceFrame();  // where it did not, holds the display's refresh rate
    HoldFrameDelay();
    glfwPollEvents();  // a key or a button ends the process from in here
    running = running && glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_RELEASE;
    running = running && glfwWindowShouldClose(window) != GLFW_TRUE;
    if (options->mode == Preview) {
      if (!FollowPreviewHost(window)) break;
      if (!platform::IsWindowEnabled(options->targetWindow)) break;
    }
    if (!running) break;
  }
}
