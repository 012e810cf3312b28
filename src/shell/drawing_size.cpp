#include "shell/drawing_size.h"

std::int32_t WindowWidth = 0;
std::int32_t WindowHeight = 0;
float AspectRatio = 1.0f;

void SetDrawingSize(std::int32_t width, std::int32_t height) {
  WindowWidth = width;
  WindowHeight = height;
  // A host window of no height (or a minimised one) would make the ratio infinite or NaN,
  // and that would reach the driver through the projection.
  AspectRatio = AspectOf(width, height);
}

float AspectOf(std::int32_t width, std::int32_t height) {
  return (width > 0 && height > 0) ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}
