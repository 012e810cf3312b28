#include "shell/app.h"

#include <GLFW/glfw3.h>

#include <array>

#include "render/gl_loader.h"
#include "shell/drawing_size.h"
#include "shell/full_screen.h"
#include "shell/preview.h"
#include "shell/window_icon.h"
#include "shell/windowing.h"

ScreensaverApp* gScreensaverApp = nullptr;

void OnGlfwError(int, const char* description) {
  platform::ShowMessageBox(description != nullptr ? description : "", "Error", platform::kIconInformation);
}

void OnWindowSize(GLFWwindow*, int width, int height) { SetDrawingSize(width, height); }
void OnKey(GLFWwindow*, int, int scancode, int action, int) {
  if (KeyEndsSaver(scancode, action)) platform::EndProcess(0);
}
void OnMouseButton(GLFWwindow*, int, int, int) { platform::EndProcess(0); }
void OnCursorPos(GLFWwindow*, double, double) {}
void OnScroll(GLFWwindow*, double, double) {}

ScreensaverApp::ScreensaverApp(LaunchOptions* launchOptions) : options(launchOptions) {
  InitGlfw();
  ComputeWindowSize();
  OpenWindow();
  InitGlState();
}

void ScreensaverApp::InitGlfw() {
  glfwSetErrorCallback(OnGlfwError);
  if (!ChooseWindowingPlatform()) platform::EndAfterStartupFailure();
  if (glfwInit() == GLFW_FALSE) {
    // Going on would only chain one "not initialized" report after another (on Windows, a
    // box to click through for each): one report, after GLFW's own, ends the run.
    platform::ShowMessageBox("Failed to initialize GLFW", "Debug", platform::kIconInformation);
    platform::EndAfterStartupFailure();
  }
}

int ScreensaverApp::WindowsVersionNumber() { return platform::OsVersionNumber(); }

int ScreensaverApp::VideoModeDimension(int selector) {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) return selector == 0 ? 800 : 600;
  return selector == 0 ? mode->width : mode->height;
}

void ScreensaverApp::ComputeWindowSize() {
  int width = 0;
  int height = 0;
  if (options->mode == Preview) {
    platform::GetWindowClientSize(options->targetWindow, &width, &height);
  } else if (WindowsVersionNumber() >= 60) {
    width = VideoModeDimension(0);
    height = VideoModeDimension(1);
  } else {
    width = 800;
    height = 600;
  }
  SetDrawingSize(width, height);
}

void SetContextHints() {
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_CONTEXT_ROBUSTNESS, GLFW_LOSE_CONTEXT_ON_RESET);
  glfwWindowHint(GLFW_SAMPLES, 0);
  glfwWindowHint(GLFW_STEREO, GLFW_FALSE);
  // Nothing is depth-tested: a depth or stencil buffer would only cost memory, and on llvmpipe
  // it also bars the fast path a stretched frame takes.
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
}

void ApplyFirstGlState() {
  gl.CullFace(glc::BACK);
  gl.FrontFace(glc::CW);
  gl.Disable(glc::MULTISAMPLE);
  gl.Disable(glc::LINE_SMOOTH);
  gl.Disable(glc::POLYGON_SMOOTH);
}

void ScreensaverApp::OpenWindow() {
  SetContextHints();

  if (options->mode == Preview) {
    window = glfwAdoptNativeWindow(MakePreviewWindow(options->targetWindow), nullptr);
  } else if (GLFWmonitor* monitor = PrimaryFullScreenMonitor()) {
    window = glfwCreateWindow(WindowWidth, WindowHeight, "Lumivane 3D Screensaver", monitor, nullptr);
  } else {
    // A plain window that stands over the primary monitor as the other monitors' covers do:
    // hidden and unframed until it is out of the window manager's hands and in its place.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    window = glfwCreateWindow(WindowWidth, WindowHeight, "Lumivane 3D Screensaver", nullptr, nullptr);
    if (window != nullptr) {
      KeepFromWindowManager(window);
      int x = 0, y = 0;
      if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) glfwGetMonitorPos(monitor, &x, &y);
      glfwSetWindowPos(window, x, y);
      glfwShowWindow(window);
    }
  }
  if (window == nullptr) {
    platform::ShowMessageBox("Failed to open window", "Debug", platform::kIconInformation);
    glfwTerminate();
    platform::EndAfterStartupFailure();
  }

  glfwSetWindowSizeCallback(window, OnWindowSize);
  glfwSetKeyCallback(window, OnKey);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursorPos);
  glfwSetScrollCallback(window, OnScroll);
  glfwMakeContextCurrent(window);
  ApplyWindowIcon();
  GlLoaderInit();  // an old driver still gets its chance to draw
}

void ScreensaverApp::ApplyWindowIcon() {
  // GLFW takes a non-const pointer but only reads; it copies the pixels into its own icon.
  static std::array<unsigned char, kWindowIconPixels.size()> pixels = kWindowIconPixels;
  GLFWimage image{kWindowIconSize, kWindowIconSize, pixels.data()};
  glfwSetWindowIcon(window, 1, &image);
}

void ScreensaverApp::InitGlState() {
  ApplyFirstGlState();
  SetSwapInterval(true);
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

void ScreensaverApp::SetSwapInterval(bool on) { glfwSwapInterval(on ? 1 : 0); }

void ScreensaverApp::Shutdown() {
  glfwDestroyWindow(window);
  glfwTerminate();
}
