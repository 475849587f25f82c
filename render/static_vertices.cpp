#include "render/static_vertices.h"

#include "render/renderer.h"
#include "render/vertex_formats.h"

CStaticVertices& CStaticVertices::operator=(const CStaticVertices& other) {
  if (this != &other) Release();
  return *this;
}

void* CStaticVertices::Lock(CRenderer& renderer, int format, uint32_t count) {
  Release();
  if (format < 0 || format >= VF_COUNT || count == 0 || !renderer.Device) return nullptr;
  const TDynamicBuffer& ring = renderer.Buffers[format];
  if (FAILED(renderer.Device->CreateVertexBuffer(ring.Stride * count, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &Buffer,
                                                 nullptr)))
    return nullptr;
  void* data = nullptr;
  if (FAILED(Buffer->Lock(0, 0, &data, 0))) {
    Release();
    return nullptr;
  }
  Format = format;
  Locked = true;
  return data;
}

void CStaticVertices::Unlock() {
  if (!Buffer || !Locked) return;
  Buffer->Unlock();
  Locked = false;
}

void CStaticVertices::Draw(CRenderer& renderer, D3DPRIMITIVETYPE type, uint32_t primCount) const {
  if (!Filled()) return;
  const TDynamicBuffer& ring = renderer.Buffers[Format];
  renderer.Device->SetVertexDeclaration(ring.Declaration);
  renderer.Device->SetStreamSource(0, Buffer, 0, ring.Stride);
  renderer.Device->DrawPrimitive(type, 0, primCount);
}

void CStaticVertices::Release() {
  if (Buffer) {
    if (Locked) Buffer->Unlock();
    Buffer->Release();
  }
  Buffer = nullptr;
  Locked = false;
}
