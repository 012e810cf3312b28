#include "shell/monitors.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

#include "shell/frame.h"
#include "shell/app.h"
#include "shell/full_screen.h"
#include "render/gl_loader.h"

namespace {

struct Cover {
  GLFWmonitor* monitor;  // null once GLFW has reported the monitor gone, or for a place
  bool systemOnly;       // a monitor only the system lists, covered at `place`
  platform::ScreenRect place;
  GLFWwindow* window;
  bool drawsEffect;  // false: a context of its own that only clears to black
  int width, height;
};

GLFWwindow* gPrimary = nullptr;
bool gPrimaryIsCover = false;  // a plain window over its monitor, not GLFW's full screen
std::vector<Cover> gCovers;
bool gMonitorsChanged = false;
std::vector<platform::ScreenRect> gSystemRects;  // the system's list as last looked at
double gNextLook = 0;                            // the once-a-second look at the monitors and the stacking

// A cover that cannot be had must not stop the saver behind a modal box on the screen.
void IgnoreGlfwError(int, const char*) {}

void OnCoverFramebufferSize(GLFWwindow* window, int width, int height) {
  for (Cover& cover : gCovers) {
    if (cover.window == window) {
      cover.width = width;
      cover.height = height;
    }
  }
}

// Closing any of the saver's windows closes the saver, as closing the primary does.
void OnCoverClose(GLFWwindow*) { glfwSetWindowShouldClose(gPrimary, GLFW_TRUE); }

void OnMonitor(GLFWmonitor* monitor, int event) {
  // The handle is freed after this call and may come back for another monitor: forget it now.
  if (event == GLFW_DISCONNECTED) {
    for (Cover& cover : gCovers) {
      if (cover.monitor == monitor) cover.monitor = nullptr;
    }
  }
  gMonitorsChanged = true;
}

void SetCoverHints() {
  glfwDefaultWindowHints();
  SetContextHints();  // contexts that share objects must be alike
  // A plain borderless window over the monitor rather than a second full-screen window:
  // GLFW minimises a full-screen window that loses the focus, and the covers must neither
  // take the focus from the primary nor give up their place.
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
  glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
  glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // shown once it stands on its monitor
}

void ClearToBlack() {
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(glc::COLOR_BUFFER_BIT);
}

// A usable mode has a size; GLFW under Wine reports 0x0 for monitors it cannot place.
const GLFWvidmode* UsableMode(GLFWmonitor* monitor) {
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  return mode != nullptr && mode->width > 0 && mode->height > 0 ? mode : nullptr;
}

void PlaceOnMonitor(GLFWwindow* window, GLFWmonitor* monitor) {
  const GLFWvidmode* mode = UsableMode(monitor);
  if (mode == nullptr) return;
  int x = 0;
  int y = 0;
  glfwGetMonitorPos(monitor, &x, &y);
  glfwSetWindowPos(window, x, y);
  glfwSetWindowSize(window, mode->width, mode->height);
}

// Opens a cover of the given size; the caller puts it in place. Null when GLFW has none.
bool OpenCoverWindow(int width, int height, Cover* cover) {
  const GLFWerrorfun reporter = glfwSetErrorCallback(IgnoreGlfwError);
  SetCoverHints();
  GLFWwindow* window = glfwCreateWindow(width, height, "Lumivane 3D Screensaver", nullptr, gPrimary);
  const bool drawsEffect = window != nullptr;
  if (window == nullptr) {  // no sharing with the primary here: black is still a cover
    window = glfwCreateWindow(width, height, "Lumivane 3D Screensaver", nullptr, nullptr);
  }
  glfwDefaultWindowHints();
  glfwSetErrorCallback(reporter);
  if (window == nullptr) return false;
  cover->window = window;
  cover->drawsEffect = drawsEffect;
  return true;
}

// Callbacks and first frame of a cover that stands in its place.
void ShowCover(Cover cover) {
  GLFWwindow* window = cover.window;
  glfwSetFramebufferSizeCallback(window, OnCoverFramebufferSize);
  glfwSetWindowCloseCallback(window, OnCoverClose);
  // The primary's input callbacks, but not its size callback: that one sets the shared size.
  glfwSetKeyCallback(window, OnKey);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursorPos);
  glfwSetScrollCallback(window, OnScroll);
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
  KeepFromWindowManager(window);

  glfwGetFramebufferSize(window, &cover.width, &cover.height);
  gCovers.push_back(cover);

  glfwMakeContextCurrent(window);
  ApplyFirstGlState();  // the primary's, so that both draw alike
  // Only the primary's swap waits for the vertical blank: one wait per window would divide
  // the frame rate by the number of monitors.
  glfwSwapInterval(0);
  glfwShowWindow(window);
  ClearToBlack();  // covered from the start, before the first frame
  glfwSwapBuffers(window);
  glfwMakeContextCurrent(gPrimary);
}

void OpenCover(GLFWmonitor* monitor) {
  const GLFWvidmode* mode = UsableMode(monitor);
  if (mode == nullptr) return;
  Cover cover{monitor, false, {}, nullptr, false, 0, 0};
  if (!OpenCoverWindow(mode->width, mode->height, &cover)) return;
  PlaceOnMonitor(cover.window, monitor);
  ShowCover(cover);
}

void OpenCoverAt(const platform::ScreenRect& place) {
  Cover cover{nullptr, true, place, nullptr, false, 0, 0};
  if (!OpenCoverWindow(place.width, place.height, &cover)) return;
  glfwSetWindowPos(cover.window, place.x, place.y);
  ShowCover(cover);
}

bool SamePlace(const platform::ScreenRect& a, const platform::ScreenRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The places of the monitors that only the system can place for us.
std::vector<platform::ScreenRect> SystemOnlyPlaces() {
  std::vector<platform::ScreenRect> glfwRects;
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  for (int i = 0; i < count; ++i) {
    const GLFWvidmode* mode = UsableMode(monitors[i]);
    if (mode == nullptr) continue;
    platform::ScreenRect rect{0, 0, mode->width, mode->height};
    glfwGetMonitorPos(monitors[i], &rect.x, &rect.y);
    glfwRects.push_back(rect);
  }
  gSystemRects = platform::ListMonitorRects();
  return UncoveredMonitorRects(gSystemRects, glfwRects);
}

// Wine updates the system's list when a RandR output comes or goes, but tells no window,
// so GLFW's own list stays as it was: the system's list is looked at once a second.
bool SystemMonitorsChanged() {
  const std::vector<platform::ScreenRect> rects = platform::ListMonitorRects();
  return !std::equal(rects.begin(), rects.end(), gSystemRects.begin(), gSystemRects.end(), SamePlace);
}

bool IsConnected(GLFWmonitor* monitor) {
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  return monitor != nullptr && monitors != nullptr && std::find(monitors, monitors + count, monitor) != monitors + count;
}

// Brings the covers in line with the monitors there are now.
void FollowMonitors() {
  GLFWmonitor* primaryMonitor = glfwGetWindowMonitor(gPrimary);
  if (primaryMonitor == nullptr) primaryMonitor = glfwGetPrimaryMonitor();
  // The primary monitor may have changed its mode, or be another one now.
  if (gPrimaryIsCover) PlaceOnMonitor(gPrimary, primaryMonitor);
  const std::vector<platform::ScreenRect> places = SystemOnlyPlaces();
  for (auto it = gCovers.begin(); it != gCovers.end();) {
    const bool stays = it->systemOnly
                           ? std::any_of(places.begin(), places.end(),
                                         [&](const platform::ScreenRect& p) { return SamePlace(p, it->place); })
                           : it->monitor != primaryMonitor && IsConnected(it->monitor) && UsableMode(it->monitor);
    if (!stays) {
      glfwDestroyWindow(it->window);
      it = gCovers.erase(it);
    } else {
      if (!it->systemOnly) PlaceOnMonitor(it->window, it->monitor);  // its mode or place may have changed
      ++it;
    }
  }
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  for (int i = 0; i < count; ++i) {
    GLFWmonitor* monitor = monitors[i];
    if (monitor == primaryMonitor) continue;
    const bool covered =
        std::any_of(gCovers.begin(), gCovers.end(), [monitor](const Cover& c) { return c.monitor == monitor; });
    if (!covered) OpenCover(monitor);
  }
  for (const platform::ScreenRect& place : places) {
    const bool covered = std::any_of(gCovers.begin(), gCovers.end(),
                                     [&](const Cover& c) { return c.systemOnly && SamePlace(c.place, place); });
    if (!covered) OpenCoverAt(place);
  }
  glfwMakeContextCurrent(gPrimary);
}

}  // namespace

void CoverOtherMonitors(GLFWwindow* primary) {
  if (primary == nullptr) return;
  gPrimary = primary;
  gPrimaryIsCover = glfwGetWindowMonitor(primary) == nullptr;
  glfwSetMonitorCallback(OnMonitor);
  FollowMonitors();
}

void DrawOtherMonitors(GLFWwindow* primary) {
  const double now = glfwGetTime();
  const bool look = gPrimary != nullptr && now >= gNextLook;
  if (look) {
    gNextLook = now + 1.0;
    if (SystemMonitorsChanged()) gMonitorsChanged = true;
  }
  if (gMonitorsChanged && gPrimary != nullptr) {
    gMonitorsChanged = false;
    FollowMonitors();
  }
  if (look) {
    std::vector<GLFWwindow*> windows{gPrimary};
    for (const Cover& cover : gCovers) windows.push_back(cover.window);
    KeepInputAndStacking(windows.data(), static_cast<int>(windows.size()));
  }
  if (gCovers.empty()) return;
  for (const Cover& cover : gCovers) {
    if (cover.width <= 0 || cover.height <= 0) continue;
    glfwMakeContextCurrent(cover.window);
    if (cover.drawsEffect) {
      drawFrameSized(cover.width, cover.height);
    } else {
      ClearToBlack();
    }
    glfwSwapBuffers(cover.window);
  }
  glfwMakeContextCurrent(primary);
}

int CoveredMonitorCount() { return static_cast<int>(gCovers.size()); }

std::vector<platform::ScreenRect> UncoveredMonitorRects(const std::vector<platform::ScreenRect>& systemRects,
                                                        const std::vector<platform::ScreenRect>& glfwRects) {
  auto inside = [](const platform::ScreenRect& a, const platform::ScreenRect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
  };
  std::vector<platform::ScreenRect> uncovered;
  for (const platform::ScreenRect& rect : systemRects) {
    if (rect.width <= 0 || rect.height <= 0) continue;
    const bool covered = std::any_of(glfwRects.begin(), glfwRects.end(),
                                     [&](const platform::ScreenRect& g) { return inside(rect, g); });
    const bool listed = std::any_of(uncovered.begin(), uncovered.end(),
                                    [&](const platform::ScreenRect& u) { return SamePlace(u, rect); });
    if (!covered && !listed) uncovered.push_back(rect);
  }
  return uncovered;
}
