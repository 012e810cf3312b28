/*
 * Opens a GLFW window with an OpenGL 2.0 context for tools, reads its back buffer as packed RGB,
 * and frees the global frame state. The constructor makes the context current and sets the drawing
 * size; if setup fails, window_ stays null and the destructor skips it.
 */
#include "gl_window.h"

#include <GLFW/glfw3.h>

#include "drawables/drawable_sky.h"
#include "shell/drawing_size.h"
#include "shell/frame.h"
#include "shell/windowing.h"
#include "render/gl_loader.h"

GlWindow::GlWindow(int width, int height, bool visible) : width_(width), height_(height) {
  if (!ChooseWindowingPlatform() || glfwInit() == GLFW_FALSE) return;
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_CONTEXT_ROBUSTNESS, GLFW_LOSE_CONTEXT_ON_RESET);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  window_ = glfwCreateWindow(width, height, "lumivane test", nullptr, nullptr);
  if (window_ == nullptr) return;
  makeCurrent();
  GlLoaderInit();
}

void GlWindow::makeCurrent() const {
  glfwMakeContextCurrent(window_);
  // The shared drawing size follows whichever window was last made current.
  SetDrawingSize(width_, height_);
}

GlWindow::~GlWindow() {
  if (window_ != nullptr) glfwDestroyWindow(window_);
}

std::vector<std::uint8_t> ReadBackBuffer(int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  gl.Finish();
  // Alignment 1 packs rows tightly: a width of 5 needs 15 bytes a row, as the buffer assumes,
  // where the default of 4 would pad rows to 16 and overrun it.
  gl.PixelStorei(glc::PACK_ALIGNMENT, 1);
  gl.ReadBuffer(glc::BACK);
  // Rows arrive bottom row first, from the lower-left origin.
  gl.ReadPixels(0, 0, width, height, glc::RGB, glc::UNSIGNED_BYTE, rgb.data());
  return rgb;
}

std::vector<std::uint8_t> GlWindow::readBackBuffer() const { return ReadBackBuffer(width_, height_); }

void TearDownScene() {
  delete gFrame.sky;
  delete gFrame.registry;
  delete gFrame.camera;
  delete gFrame.scene;
  delete gFrame.clock;
  if (gFrame.bufferATexture != 0) gl.DeleteTextures(1, &gFrame.bufferATexture);
  if (gFrame.bufferAFramebuffer != 0) gl.DeleteFramebuffers(1, &gFrame.bufferAFramebuffer);
  // Resetting clears the pointers freed above, so a later teardown deletes nothing twice.
  gFrame = FrameState{};
}
