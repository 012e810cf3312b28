#include "shell/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/platform.h"
#include "shell/frame_pacer.h"

DisplayControls gDisplayControls;

namespace {

// The scaled frame and the readout reach the window as one textured rectangle each, drawn by
// a small program of their own: it needs only OpenGL 2.0, where a framebuffer blit needs 3.0.
// On llvmpipe this program, a rectangle drawn as a fan, a BGRA texture clamped at its edges and
// a window without depth buffer take its 8-bit fast path: the stretch costs half as much.
const char* const kQuadVertex =
    "#version 110\n"
    "attribute vec2 corner;\n"
    "varying vec2 where;\n"
    "void main() { where = corner * 0.5 + 0.5; gl_Position = vec4(corner, 0.0, 1.0); }\n";
const char* const kQuadFragment =
    "#version 110\n"
    "uniform sampler2D picture;\n"
    "varying vec2 where;\n"
    "void main() { gl_FragColor = texture2D(picture, where); }\n";

GLuint compileShader(GLenum type, const char* text) {
  const GLuint shader = gl.CreateShader(type);
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, glc::COMPILE_STATUS, &ok);
  if (ok == 0) {
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

// The program and its rectangle, made at the first use; false when the driver will not.
bool quadReady(TextureQuad& quad) {
  if (quad.tried) return quad.program != 0;
  quad.tried = true;
  if (gl.CreateShader == nullptr || gl.CreateProgram == nullptr || gl.GenBuffers == nullptr) return false;
  const GLuint vertex = compileShader(glc::VERTEX_SHADER, kQuadVertex);
  const GLuint fragment = compileShader(glc::FRAGMENT_SHADER, kQuadFragment);
  if (vertex == 0 || fragment == 0) return false;
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  gl.LinkProgram(program);
  GLint linked = 0;
  gl.GetProgramiv(program, glc::LINK_STATUS, &linked);
  quad.corner = gl.GetAttribLocation(program, "corner");
  if (linked == 0 || quad.corner < 0) return false;
  gl.UseProgram(program);
  gl.Uniform1i(gl.GetUniformLocation(program, "picture"), 0);
  const GLfloat corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
  gl.GenBuffers(1, &quad.buffer);
  gl.BindBuffer(glc::ARRAY_BUFFER, quad.buffer);
  gl.BufferData(glc::ARRAY_BUFFER, sizeof corners, corners, glc::STATIC_DRAW);
  quad.program = program;
  return true;
}

// Draws the texture over the window's pixels x, y (from the lower left), width x height.
// Leaves no texture bound: llvmpipe would sample it in the effect's never-taken branch.
void drawTexture(const TextureQuad& quad, GLuint texture, int x, int y, int width, int height) {
  gl.Viewport(x, y, width, height);
  gl.UseProgram(quad.program);
  gl.BindTexture(glc::TEXTURE_2D, texture);
  gl.BindBuffer(glc::ARRAY_BUFFER, quad.buffer);
  gl.VertexAttribPointer(static_cast<GLuint>(quad.corner), 2, glc::FLOAT, glc::FALSE_, 0, nullptr);
  gl.EnableVertexAttribArray(static_cast<GLuint>(quad.corner));
  gl.DrawArrays(glc::TRIANGLE_FAN, 0, 4);
  gl.BindTexture(glc::TEXTURE_2D, 0);
}

// An RGBA texture of the given size, clamped at its edges (so a stretched frame's border does
// not blend with the opposite side). `pixels`, if any, in the order `order` (RGBA or BGRA): an
// unsized internal format lets the driver store the texture in that order.
void fillTexture(GLuint* texture, int width, int height, const void* pixels, GLenum order, GLenum filter) {
  if (*texture == 0) gl.GenTextures(1, texture);
  gl.BindTexture(glc::TEXTURE_2D, *texture);
  gl.TexImage2D(glc::TEXTURE_2D, 0, static_cast<GLint>(glc::RGBA), width, height, 0, order, glc::UNSIGNED_BYTE, pixels);
  gl.TexParameteri(glc::TEXTURE_2D, glc::TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
  gl.TexParameteri(glc::TEXTURE_2D, glc::TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
  gl.TexParameteri(glc::TEXTURE_2D, glc::TEXTURE_WRAP_S, static_cast<GLint>(glc::CLAMP_TO_EDGE));
  gl.TexParameteri(glc::TEXTURE_2D, glc::TEXTURE_WRAP_T, static_cast<GLint>(glc::CLAMP_TO_EDGE));
  gl.BindTexture(glc::TEXTURE_2D, 0);
}

// A framebuffer drawing into the texture; false (and nothing left bound) when incomplete.
bool attachTarget(GLuint* framebuffer, GLuint texture) {
  if (gl.GenFramebuffers == nullptr || gl.BindFramebuffer == nullptr || gl.FramebufferTexture2D == nullptr ||
      gl.CheckFramebufferStatus == nullptr) {
    return false;
  }
  if (*framebuffer == 0) gl.GenFramebuffers(1, framebuffer);
  gl.BindFramebuffer(glc::FRAMEBUFFER, *framebuffer);
  gl.FramebufferTexture2D(glc::FRAMEBUFFER, glc::COLOR_ATTACHMENT0, glc::TEXTURE_2D, texture, 0);
  const bool complete = gl.CheckFramebufferStatus(glc::FRAMEBUFFER) == glc::FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(glc::FRAMEBUFFER, 0);
  return complete;
}

// 5 x 7 glyphs, one row per byte from the top, the leftmost pixel in bit 4.
struct Glyph {
  char c;
  std::uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}}, {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
};
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = kGlyphWidth + 1;
constexpr int kLineHeight = kGlyphHeight + 2;
constexpr int kPadding = 2;

const Glyph* findGlyph(char c) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.c == c) return &glyph;
  }
  return nullptr;
}

}  // namespace

int ScaledSide(int side, float scale) {
  if (side <= 0) return side;
  const long scaled = std::lround(static_cast<double>(side) * static_cast<double>(scale));
  return static_cast<int>(std::clamp<long>(scaled, 1, side));
}

void HoldFrameDelay() {
  if (gDisplayControls.delayMicroseconds == 0) return;
  static FramePacer pacer = FramePacer::Floor(
      static_cast<FramePacer::Nanoseconds>(gDisplayControls.delayMicroseconds) * 1000, FramePacer::SystemClock());
  pacer.wait();
}

std::vector<std::string> ReadoutLines(double framesPerSecond, double loadPercent, bool measured) {
  if (!measured) return {"FPS: --", "Load: --"};
  char fps[32];
  char load[32];
  std::snprintf(fps, sizeof fps, "FPS: %.1f", std::clamp(framesPerSecond, 0.0, 99999.0));
  std::snprintf(load, sizeof load, "Load: %.0f%%", std::clamp(loadPercent, 0.0, 9999.0));
  return {fps, load};
}

ReadoutImage RasterizeReadout(const std::vector<std::string>& lines, int zoom) {
  zoom = std::max(zoom, 1);
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  ReadoutImage image;
  image.width = (static_cast<int>(longest) * kAdvance - 1 + 2 * kPadding) * zoom;
  image.height = (static_cast<int>(lines.size()) * kLineHeight - 2 + 2 * kPadding) * zoom;
  if (longest == 0) image.width = 2 * kPadding * zoom;
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // opaque black box
  for (std::size_t line = 0; line < lines.size(); ++line) {
    for (std::size_t column = 0; column < lines[line].size(); ++column) {
      const Glyph* glyph = findGlyph(lines[line][column]);
      if (glyph == nullptr) continue;
      for (int gy = 0; gy < kGlyphHeight; ++gy) {
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          if (((glyph->rows[gy] >> (kGlyphWidth - 1 - gx)) & 1) == 0) continue;
          const int left = (kPadding + static_cast<int>(column) * kAdvance + gx) * zoom;
          const int top = (kPadding + static_cast<int>(line) * kLineHeight + gy) * zoom;
          for (int y = top; y < top + zoom; ++y) {
            const int row = image.height - 1 - y;  // bottom row first
            for (int x = left; x < left + zoom; ++x) {
              std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(row) * image.width + x) * 4];
              p[0] = p[1] = p[2] = 255;
            }
          }
        }
      }
    }
  }
  return image;
}

void ScaledFrame::Begin(int width, int height, TextureQuad& quad) {
  windowWidth_ = width;
  windowHeight_ = height;
  drawWidth_ = width;
  drawHeight_ = height;
  active_ = false;
  if (gDisplayControls.scale >= 1.0f || width <= 0 || height <= 0 || unavailable_) return;
  const int w = ScaledSide(width, gDisplayControls.scale);
  const int h = ScaledSide(height, gDisplayControls.scale);
  if (w != textureWidth_ || h != textureHeight_) {
    bool ready = quadReady(quad);
    if (ready) {
      // Nearest: each window pixel shows the drawn pixel under its centre. Smoothing cost a
      // further 1 ms a frame at 1280x720 on llvmpipe, the machines this control is for.
      fillTexture(&texture_, w, h, nullptr, glc::BGRA, glc::NEAREST);
      ready = attachTarget(&framebuffer_, texture_);
    }
    if (!ready) {
      // Said once: the target stays unavailable for the rest of the run.
      unavailable_ = true;
      std::fputs("lumivane: --scale: this OpenGL cannot draw offscreen: drawing at full size\n", stderr);
      return;
    }
    textureWidth_ = w;
    textureHeight_ = h;
  }
  drawWidth_ = w;
  drawHeight_ = h;
  active_ = true;
}

void ScaledFrame::BindTarget() const {
  if (!active_) return;
  gl.BindFramebuffer(glc::FRAMEBUFFER, framebuffer_);
  gl.Viewport(0, 0, drawWidth_, drawHeight_);
}

void ScaledFrame::Present(TextureQuad& quad) const {
  if (!active_) return;
  gl.BindFramebuffer(glc::FRAMEBUFFER, 0);
  drawTexture(quad, texture_, 0, 0, windowWidth_, windowHeight_);
}

void DrawFpsReadout(int windowWidth, int windowHeight, TextureQuad& quad, double (*sceneClock)()) {
  if (!gDisplayControls.showFps) return;
  static bool unavailable = false;
  static GLuint texture = 0;
  static ReadoutImage image;
  static double windowStart = -1.0;
  static std::clock_t cpuStart = 0;
  static int frames = 0;
  static bool measured = false;
  static double fps = 0.0;
  static double load = 0.0;
  if (unavailable) return;
  if (!quadReady(quad)) {
    unavailable = true;
    std::fputs("lumivane: --fps: this OpenGL cannot draw the readout\n", stderr);
    return;
  }
  const double now = sceneClock();
  const std::clock_t cpuNow = std::clock();
  bool changed = image.width == 0;
  if (windowStart < 0) {
    windowStart = now;
    cpuStart = cpuNow;
  } else if (now - windowStart >= 1.0) {
    fps = frames / (now - windowStart);
    load = cpuNow == static_cast<std::clock_t>(-1)
               ? 0.0
               : 100.0 * (static_cast<double>(cpuNow - cpuStart) / CLOCKS_PER_SEC) / (now - windowStart);
    measured = true;
    changed = true;
    windowStart = now;
    cpuStart = cpuNow;
    frames = 0;
  }
  ++frames;
  // Twice the glyph size on a large window, where single pixels are hard to read.
  const int zoom = windowHeight >= 600 ? 2 : 1;
  if (changed) {
    image = RasterizeReadout(ReadoutLines(fps, load, measured), zoom);
    fillTexture(&texture, image.width, image.height, image.rgba.data(), glc::RGBA, glc::NEAREST);
  }
  const int margin = 4 * zoom;
  if (windowWidth <= 2 * margin || windowHeight <= 2 * margin) return;
  drawTexture(quad, texture, margin, margin, image.width, image.height);
  gl.Viewport(0, 0, windowWidth, windowHeight);
}
