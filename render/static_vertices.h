#pragma once
// Vertices written once into a device buffer of their own and drawn from there frame after frame: geometry that
// does not change costs no upload and no copy. A copy of one starts empty, so two owners never share a buffer.
#include <cstdint>

#include "platform/d3d9/d3d9.h"

class CRenderer;

class CStaticVertices {
 public:
  CStaticVertices() = default;
  CStaticVertices(const CStaticVertices&) {}
  CStaticVertices& operator=(const CStaticVertices& other);
  ~CStaticVertices() { Release(); }

  // Room for count vertices of format (a VertexFormat) to write before Unlock; null when no buffer could be made.
  void* Lock(CRenderer& renderer, int format, uint32_t count);
  void Unlock();
  bool Filled() const { return Buffer && !Locked; }
  void Draw(CRenderer& renderer, D3DPRIMITIVETYPE type, uint32_t primCount) const;
  void Release();

 private:
  IDirect3DVertexBuffer9* Buffer = nullptr;
  int Format = 0;
  bool Locked = false;
};
