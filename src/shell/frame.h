// Builds the scene once and composes every frame of the saver.
#pragma once

#include <cstdint>

#include "render/camera.h"
#include "render/program_registry.h"
#include "render/gl_loader.h"
#include "shell/controls.h"

class GLFWDrawableSky;

// Everything the scene set-up creates; it lives until the process ends.
struct FrameState {
  FrameClock* clock = nullptr;
  ProgramRegistry* registry = nullptr;
  SceneState* scene = nullptr;
  Camera* camera = nullptr;
  GLFWDrawableSky* sky = nullptr;
  GLuint bufferAFramebuffer = 0;
  GLuint bufferATexture = 0;
  std::int32_t bufferAWidth = 1024;
  std::int32_t bufferAHeight = 768;
  GLint renderModeLocation = -1;
  GLint iFrameLocation = -1;
  GLint bufferALocation = -1;
  std::int32_t frameCounter = 0;
  std::int32_t firstFrameDone = 0;
  bool bufferAPending = false;  // set up, waiting for the second frame
  ScaledFrame scaled;           // the drawing size under the scale control
  TextureQuad quad;             // draws the scaled frame and the readout onto the window
};

extern FrameState gFrame;

constexpr const char* kBackgroundProgram = "BackgroundProgram";

// Seconds since the windowing library started: the picture's clock and the readout's. The
// shell that owns the windows chooses it before the scene is set up (GLFW's by default).
extern FrameClock::TimeSource gSceneClock;

// Builds the scene. The offscreen buffer follows at the start of the second frame, once the
// first one is on the screen: nothing reads it, and its texture takes long to allocate.
void setupScene();
// Reads the GLFW clock and draws one frame at the shared drawing size into the window's back
// buffer.
void advanceFrame();
// The same for a given time in seconds (a still picture, a test).
void advanceFrameAt(float t);
// The same at the clock's time into a window of its own size, stretched from its own scaled
// target: each surface of a shell that draws several windows in turn.
void advanceFrameSized(std::int32_t width, std::int32_t height, ScaledFrame& scaled);
// Draws the frame of the current scene time at the given size, the saver's own window's:
// the shared camera and scene take that size's projection and viewport.
void drawFrame(std::int32_t width, std::int32_t height);
void drawFrameScaled(std::int32_t width, std::int32_t height, ScaledFrame& scaled);
// The same into the current context's window at another size (a window on another monitor),
// leaving the shared camera and scene, the frame counter and the frame clock as the primary's
// own frame left them; without a scene it clears to black.
void drawFrameSized(std::int32_t width, std::int32_t height);

// The random seed the first frame takes from its time: t x 100000 truncated, modulo 10000.
unsigned int firstFrameSeed(float t);
