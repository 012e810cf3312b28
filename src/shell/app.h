// The start-up of the drawing modes: GLFW, the window, its GL context and first GL state.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shell/launch.h"

struct GLFWwindow;

class ScreensaverApp {
 public:
  // Runs the whole start-up; on a failure it reports and ends the process.
  explicit ScreensaverApp(LaunchOptions* options);

  void Shutdown();
  void SetSwapInterval(bool on);
  // Width (selector 0) or height (any other) of the primary monitor's current video mode;
  // 800 or 600 when there is no monitor to ask.
  static int VideoModeDimension(int selector);
  static int WindowsVersionNumber();

  GLFWwindow* window = nullptr;
  LaunchOptions* options;
  std::int32_t glMajorVersion;
  std::int32_t glMinorVersion;
  std::int32_t glProfileMask;
  std::int32_t glContextFlags;

 private:
  void InitGlfw();
  void ComputeWindowSize();
  void OpenWindow();
  void InitGlState();
  void ApplyWindowIcon();
};

extern ScreensaverApp* gScreensaverApp;

// The window hints of the saver's context (every window whose context shares with it needs
// the same), and the first GL state of a new context.
void SetContextHints();
void ApplyFirstGlState();

void OnGlfwError(int code, const char* description);
void OnWindowSize(GLFWwindow* window, int width, int height);
void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
void OnCursorPos(GLFWwindow* window, double x, double y);
void OnScroll(GLFWwindow* window, double xOffset, double yOffset);
