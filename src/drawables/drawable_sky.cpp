/*
 * Draws the sky mesh with three vertex attributes, and sets time and viewport-size uniforms on
 * each draw; it needs no preparation step.
 */
#include "drawables/drawable_sky.h"

void GLFWDrawableSky::setupAttributes() {
  // Offsets count floats from the start of a vertex: 3 position, then 2 texture, then 3 normal
  // floats.
  buffers->addAttribute(programName, "position", 3, 0);
  buffers->addAttribute(programName, "position_tex", 2, 3);
  buffers->addAttribute(programName, "position_normal", 3, 5);
}

void GLFWDrawableSky::setUniforms(const DrawView& view) {
  GLFWProgram* program = registry->getProgram(programName);
  if (program == nullptr) return;
  gl.Uniform1f(program->getUniformLocation("iTime"), scene->getTime());
  gl.Uniform1f(program->getUniformLocation("viewportWidth"), view.width);
  gl.Uniform1f(program->getUniformLocation("viewportHeight"), view.height);
}

void GLFWDrawableSky::prepareDraw() {}
