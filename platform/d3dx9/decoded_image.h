#pragma once
// An image file decoded into the surfaces of a texture: every face and mip level in Direct3D memory
// layout (rows top first, tightly packed, A8R8G8B8 as the bytes B, G, R, A).
#include <vector>

#include "platform/d3dx9/d3dx9tex.h"

// The largest width or height accepted, that of the largest textures Direct3D 9 hardware offers. It keeps
// a few bytes of header from asking for gigabytes.
constexpr UINT kMaxImageDimension = 8192;

// The width or height of a mip level: halved per level, never below 1.
inline UINT MipSize(UINT size, UINT level) { return size >> level ? size >> level : 1; }

struct DecodedImage {
  D3DXIMAGE_INFO Info; // as the file describes itself
  D3DFORMAT Format;    // of the surfaces; differs from Info.Format where Direct3D has no such texture format
  UINT Faces;          // 1, or 6 for a cube map in D3DCUBEMAP_FACES order
  UINT Levels;
  std::vector<std::vector<BYTE>> Surfaces; // Faces * Levels of them, face by face: [face * Levels + level]

  UINT LevelWidth(UINT level) const { return MipSize(Info.Width, level); }
  UINT LevelHeight(UINT level) const { return MipSize(Info.Height, level); }
  std::vector<BYTE>& Surface(UINT face, UINT level) { return Surfaces[face * Levels + level]; }
  const std::vector<BYTE>& Surface(UINT face, UINT level) const { return Surfaces[face * Levels + level]; }
};

// Levels of a full mip chain for a width x height image: down to 1 x 1.
inline UINT FullMipLevels(UINT width, UINT height) {
  UINT levels = 1;
  while ((width | height) >> levels) ++levels;
  return levels;
}
