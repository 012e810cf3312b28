// EGL over the layer surfaces: one context draws every surface with the same program, scene
// and frame path as the GLFW windows, each surface when its compositor has shown its last
// frame.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "render/gl_loader.h"
#include "session/saver_watch.h"
#include "shell/app.h"
#include "shell/drawing_size.h"
#include "shell/frame.h"
#include "shell/linux/hack_controls.h"
#include "shell/linux/wayland/wayland_run.h"

namespace wayland_shell {

// Desktop OpenGL 2.0, exactly 8 bits of red, green and blue (the first match can be a
// 10-bit one), no alpha where the driver has such a config (the surface is opaque anyway).
void SetUpEgl(Run& run) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  run.egl = getPlatformDisplay != nullptr ? getPlatformDisplay(EGL_PLATFORM_WAYLAND_EXT, run.display, nullptr)
                                          : eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(run.display));
  if (run.egl == EGL_NO_DISPLAY || eglInitialize(run.egl, nullptr, nullptr) != EGL_TRUE ||
      eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    FailStartup("Failed to initialize EGL");
  }
  const EGLint wanted[] = {EGL_SURFACE_TYPE,
                           EGL_WINDOW_BIT,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_BIT,
                           EGL_RED_SIZE,
                           8,
                           EGL_GREEN_SIZE,
                           8,
                           EGL_BLUE_SIZE,
                           8,
                           EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (eglChooseConfig(run.egl, wanted, configs, 64, &count) != EGL_TRUE) count = 0;
  EGLConfig chosen = nullptr;
  EGLint chosenAlpha = 0;
  for (EGLint i = 0; i < count; ++i) {
    EGLint r = 0, g = 0, b = 0, a = 0;
    eglGetConfigAttrib(run.egl, configs[i], EGL_RED_SIZE, &r);
    eglGetConfigAttrib(run.egl, configs[i], EGL_GREEN_SIZE, &g);
    eglGetConfigAttrib(run.egl, configs[i], EGL_BLUE_SIZE, &b);
    eglGetConfigAttrib(run.egl, configs[i], EGL_ALPHA_SIZE, &a);
    if (r != 8 || g != 8 || b != 8) continue;
    if (chosen == nullptr || (chosenAlpha != 0 && a == 0)) {
      chosen = configs[i];
      chosenAlpha = a;
    }
  }
  if (chosen == nullptr) FailStartup("Failed to open window");
  run.config = chosen;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  run.context = eglCreateContext(run.egl, run.config, EGL_NO_CONTEXT, attributes);
  if (run.context == EGL_NO_CONTEXT) FailStartup("Failed to open window");
}

void ReleaseEglSurface(Run& run, Surface& surface) {
  if (surface.eglSurface != EGL_NO_SURFACE) {
    // The context must not keep a surface that is going.
    if (eglGetCurrentSurface(EGL_DRAW) == surface.eglSurface) {
      eglMakeCurrent(run.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, run.context);
    }
    eglDestroySurface(run.egl, surface.eglSurface);
    surface.eglSurface = EGL_NO_SURFACE;
  }
  if (surface.eglWindow != nullptr) wl_egl_window_destroy(surface.eglWindow);
  surface.eglWindow = nullptr;
}

namespace {

// Makes the surface's EGL window (at its physical size) current; false when EGL refuses it.
bool makeCurrent(Run& run, Surface& surface) {
  const int scale = surface.output->scale;
  const int width = surface.width * scale;
  const int height = surface.height * scale;
  if (surface.eglWindow == nullptr) {
    surface.eglWindow = wl_egl_window_create(surface.surface, width, height);
    if (surface.eglWindow == nullptr) return false;
    auto createSurface = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
        eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    surface.eglSurface =
        createSurface != nullptr
            ? createSurface(run.egl, run.config, surface.eglWindow, nullptr)
            : eglCreateWindowSurface(run.egl, run.config, reinterpret_cast<EGLNativeWindowType>(surface.eglWindow),
                                     nullptr);
    if (surface.eglSurface == EGL_NO_SURFACE) return false;
  } else if (surface.eglWidth != width || surface.eglHeight != height) {
    wl_egl_window_resize(surface.eglWindow, width, height, 0, 0);
  }
  surface.eglWidth = width;
  surface.eglHeight = height;
  if (surface.bufferScale != scale) {
    wl_surface_set_buffer_scale(surface.surface, scale);
    surface.bufferScale = scale;
  }
  if (eglMakeCurrent(run.egl, surface.eglSurface, surface.eglSurface, run.context) != EGL_TRUE) return false;
  if (!surface.swapIntervalSet) {
    // The compositor's frame callbacks pace each surface; a swap must never wait as well.
    eglSwapInterval(run.egl, 0);
    surface.swapIntervalSet = true;
  }
  return true;
}

void frameDone(void* data, wl_callback* callback, std::uint32_t) {
  Surface& surface = *static_cast<Surface*>(data);
  wl_callback_destroy(callback);
  surface.frameCallback = nullptr;
}
const wl_callback_listener kFrameListener = {frameDone};

bool readyToDraw(const Surface& surface) { return surface.configured && surface.frameCallback == nullptr; }

void drawSurface(Run& run, Surface& surface, bool primary) {
  if (!makeCurrent(run, surface)) {
    // This output cannot be drawn; the others go on.
    std::fputs("lumivane: Wayland: a surface could not be drawn; that output stays uncovered\n", stderr);
    UncoverOutput(run, *surface.output);
    return;
  }
  if (!run.sceneReady) {
    GlLoaderInit();  // an old driver still gets its chance to draw
    ApplyFirstGlState();
    setupScene();
    run.sceneReady = true;
  }
  const int width = surface.width * surface.output->scale;
  const int height = surface.height * surface.output->scale;
  if (primary) SetDrawingSize(width, height);
  advanceFrameSized(width, height, surface.scaled);
  if (primary) DrawFpsReadout(width, height, gFrame.quad, gSceneClock);
  surface.frameCallback = wl_surface_frame(surface.surface);
  surface.frameAskedAt = Clock::now();
  wl_callback_add_listener(surface.frameCallback, &kFrameListener, &surface);
  if (!surface.drawn) MarkOpaque(run, surface);
  eglSwapBuffers(run.egl, surface.eglSurface);
  if (surface.blank != nullptr) {
    // The frame replaced it; the compositor lets go of it once it has shown the frame.
    wl_buffer_destroy(surface.blank);
    surface.blank = nullptr;
  }
  surface.drawn = true;
  session::FrameShown();
}

}  // namespace

// Draws every surface whose last frame the compositor has shown, unless the delay control
// holds them back; the rest wait for their frame callbacks (a hidden output never gets one).
void DrawReadySurfaces(Run& run) {
  const auto now = std::chrono::steady_clock::now();
  if (now < run.nextFrameAllowed) return;
  bool drew = false;
  bool primary = true;
  // A surface can go while another is drawn (EGL refused it): walk by index.
  for (std::size_t i = 0; i < run.outputs.size(); ++i) {
    Surface* surface = run.outputs[i]->surface.get();
    if (surface == nullptr) continue;
    if (readyToDraw(*surface)) {
      drawSurface(run, *surface, primary);
      drew = true;
    }
    primary = false;
  }
  if (drew && gDisplayControls.delayMicroseconds > 0) {
    run.nextFrameAllowed = now + std::chrono::microseconds(gDisplayControls.delayMicroseconds);
  }
}

// Until the delay lets a ready surface draw, or for ever while every surface waits for the
// compositor.
int PollTimeout(const Run& run) {
  bool anyReady = false;
  for (const auto& output : run.outputs) anyReady = anyReady || (output->surface && readyToDraw(*output->surface));
  if (!anyReady) return -1;
  const auto now = std::chrono::steady_clock::now();
  if (now >= run.nextFrameAllowed) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(run.nextFrameAllowed - now).count();
  return static_cast<int>(std::min<long long>(wait, 1000));
}

}  // namespace wayland_shell
