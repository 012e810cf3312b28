#include <GLFW/glfw3.h>

#include "platform/platform.h"
#include "session/saver_watch.h"
#include "shell/app.h"
#include "shell/full_screen.h"
#include "shell/launch.h"
#include "shell/main_loop.h"
#include "shell/monitors.h"

void RunSaver(LaunchOptions* options) {
  // A start-up failure below the shell (a shader text, the model) ends GLFW before it ends.
  platform::SetStartupFailureRelease(glfwTerminate);
  // A preview's failure boxes must not outlive the settings dialog that asked for it.
  if (options->mode == Preview) platform::SetMessageBoxHost(options->targetWindow);
  if (options->mode != Preview && !session::ScreenIsFree()) return;
  // Lives until the process ends: the callbacks and the loop reach it through the pointer.
  gScreensaverApp = new ScreensaverApp(options);
  if (options->mode != Preview) {
    CoverOtherMonitors(gScreensaverApp->window);
    TakeInput(gScreensaverApp->window);
    session::WatchForReasonsToEnd(OwnWindowsClient());
  }
  RunMainLoop();
}
