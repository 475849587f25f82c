#include "render/sprite_grid.h"

#include <algorithm>
#include <cmath>

int SpriteGridColumns(float density, int width, int height, float minSize, float maxSize) {
  const float wanted = 20.0f - std::trunc(density * -50.0f);
  const float perPixel = std::fmin(std::fmax(wanted, 0.0f), static_cast<float>(width));
  // fmax and fmin pass over a NaN size: the device draws such a point at its smallest or largest.
  const double size = std::fmin(std::fmax(std::fmax(minSize, maxSize), 1.0f), kLargestSprite);
  const double fill = std::max(kSpriteFillScreens * width * height, kSmallestSpriteFill);
  // columns x (columns x 3/4) sprites of size x size pixels within the fill.
  const double filling = std::floor(std::sqrt(fill / (size * size) * 4.0 / 3.0));
  return static_cast<int>(std::fmin(perPixel, filling));
}
