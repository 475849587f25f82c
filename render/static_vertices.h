#pragma once
// Vertices written once into device buffers of their own and drawn from there frame after frame: geometry that
// does not change costs no upload and no copy. Corners with the very same bytes are kept once and drawn through
// an index list, so the device transforms each of them once. A copy of one starts empty, so two owners never
// share a buffer.
#include <cstdint>

#include "platform/d3d9/d3d9.h"

class CRenderer;

class CStaticVertices {
 public:
  CStaticVertices() = default;
  CStaticVertices(const CStaticVertices&) {}
  CStaticVertices& operator=(const CStaticVertices& other);
  ~CStaticVertices() { Release(); }

  // Keeps count vertices of format (a VertexFormat), drawn in their order; false when no buffer could be made.
  bool Fill(CRenderer& renderer, int format, const void* vertices, uint32_t count);
  bool Filled() const { return Vertices != nullptr; }
  void Draw(CRenderer& renderer, D3DPRIMITIVETYPE type, uint32_t primCount) const;
  void Release();

 private:
  IDirect3DVertexBuffer9* Vertices = nullptr;
  IDirect3DIndexBuffer9* Indices = nullptr;
  int Format = 0;
  uint32_t UniqueCount = 0;
};
