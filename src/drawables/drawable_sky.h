// The drawable that fills the screen with the background effect.
#pragma once

#include "drawables/drawable_object.h"

class GLFWDrawableSky : public GLFWDrawableObject {
 public:
  using GLFWDrawableObject::GLFWDrawableObject;

  void setupAttributes() override;
  void setUniforms(const DrawView& view) override;
  void prepareDraw() override;
};
