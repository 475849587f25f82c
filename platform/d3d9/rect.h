#pragma once
// Rectangle arithmetic of the draw and surface paths.
#include <algorithm>

#include "platform/system/win_types.h"

// The overlap of `a` and `b`; empty (right <= left or bottom <= top) when there is none.
inline RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
