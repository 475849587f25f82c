#pragma once
// Rectangle arithmetic of the draw and surface paths.
#include <algorithm>

#include "platform/d3d9/d3d9types.h"
#include "platform/system/win_types.h"

// The whole of a surface.
inline RECT Whole(const D3DSURFACE_DESC& desc) {
  return RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
}

// True when `rect` is non-empty and lies within the surface.
inline bool Inside(const RECT& rect, const D3DSURFACE_DESC& desc) {
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         rect.right <= static_cast<LONG>(desc.Width) && rect.bottom <= static_cast<LONG>(desc.Height);
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether `rect` lies on the 4 x 4 blocks of a compressed surface: its edges on block edges or on the surface's.
inline bool OnBlocks(const RECT& rect, const D3DSURFACE_DESC& desc) {
  auto edge = [](LONG value, UINT size) { return value % 4 == 0 || value == static_cast<LONG>(size); };
  return rect.left % 4 == 0 && rect.top % 4 == 0 && edge(rect.right, desc.Width) && edge(rect.bottom, desc.Height);
}

// The overlap of `a` and `b`; empty (right <= left or bottom <= top) when there is none.
inline RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
