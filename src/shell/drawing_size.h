// The shared drawing size of the saver's window, kept current by its window-size callback.
#pragma once

#include <cstdint>

extern std::int32_t WindowWidth;
extern std::int32_t WindowHeight;
extern float AspectRatio;

// Sets the three shared values; a zero or negative side keeps the aspect ratio finite.
void SetDrawingSize(std::int32_t width, std::int32_t height);

// Width over height; 1 where a side is zero or negative.
float AspectOf(std::int32_t width, std::int32_t height);
