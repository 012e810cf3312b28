// The user's controls over how the picture is drawn, as xscreensaver's own GL hacks offer
// them: a frame-rate readout, a floor on the time between frames, a lower drawing
// resolution and the speed of the picture's clock. Only the Linux command line sets them;
// the defaults give the picture exactly as it is without them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/gl_loader.h"

struct DisplayControls {
  bool showFps = false;
  std::uint32_t delayMicroseconds = 0;  // 0: the display's rate
  float scale = 1.0f;                   // drawing size as a fraction of the window's
  float speed = 1.0f;                   // the picture's clock runs this many times as fast
};

extern DisplayControls gDisplayControls;

// The ranges the command line clamps to.
constexpr std::uint32_t kMaxDelayMicroseconds = 1000000;
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 1.0;
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 10.0;

// The size a frame is drawn at for a window of the given size: the scale of each side,
// rounded, at least one pixel.
int ScaledSide(int side, float scale);

// The loop's wait for the delay control, once per iteration after the display's own pacing.
void HoldFrameDelay();

// The readout's text and pixels. Two lines, "FPS: 59.9" and "Load: 37%"; dashes until the
// first second has been measured. Load is the process's processor time over the wall time
// (all its threads: 100% is one core busy).
std::vector<std::string> ReadoutLines(double framesPerSecond, double loadPercent, bool measured);
struct ReadoutImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // bottom row first, as GL takes it
};
// White text on a dark box, each glyph pixel drawn as `zoom` x `zoom` pixels. Characters
// without a glyph draw as blanks.
ReadoutImage RasterizeReadout(const std::vector<std::string>& lines, int zoom);

// The small program that draws a texture over a rectangle of the window, made at its first
// use in the current context.
struct TextureQuad {
  bool tried = false;
  GLuint program = 0;
  GLuint buffer = 0;
  GLint corner = -1;
};

// A frame drawn smaller than its window and stretched over it. While active, the frame is
// drawn into an offscreen target of the scaled size; Present draws it over the window as one
// textured rectangle. Inactive (scale 1, or a driver without framebuffer objects) it changes
// nothing at all.
class ScaledFrame {
 public:
  // Chooses the drawing size for a window of width x height under the scale control.
  void Begin(int width, int height, TextureQuad& quad);
  int width() const { return drawWidth_; }
  int height() const { return drawHeight_; }
  // Makes the offscreen target current (the frame's composition bound the window's).
  void BindTarget() const;
  // Stretches the drawn frame over the window (the window's framebuffer is current after it).
  void Present(TextureQuad& quad) const;

 private:
  bool active_ = false;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  int drawWidth_ = 0;
  int drawHeight_ = 0;
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool unavailable_ = false;
};

// Draws the frame-rate readout into the lower left corner of the saver's window, after its
// frame, with the scene's QUAD; counts the frame, shown at SCENE_CLOCK's time (read only while
// the readout is on). Does nothing unless the readout is on.
void DrawFpsReadout(int windowWidth, int windowHeight, TextureQuad& quad, double (*sceneClock)());
