// The window icon: 64 x 64 pixels, red, green, blue, alpha.
#pragma once

#include <array>

constexpr int kWindowIconSize = 64;
extern const std::array<unsigned char, kWindowIconSize * kWindowIconSize * 4> kWindowIconPixels;
