#pragma once
// The grid of the point-sprite pass: how many columns of sprites a layer is redrawn with.

// The largest point the pass lets the device draw, in pixels (the default D3DRS_POINTSIZE_MAX).
constexpr float kLargestSprite = 64.0f;
// The most the sprites of one frame may cover: this many screens, and never less than 2^25 pixels (small screens).
constexpr double kSpriteFillScreens = 64;
constexpr double kSmallestSpriteFill = 33554432.0;

// 20 + trunc(50 x density) columns, at most one per pixel of a width x height target, and no more than fill the
// bound above with sprites of the larger of the two sizes: past it sprites only paint over each other, and a
// wild density or size took seconds a frame. Rows are 3/4 of the columns.
int SpriteGridColumns(float density, int width, int height, float minSize, float maxSize);
