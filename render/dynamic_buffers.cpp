/*
 * Streams vertices and indices to the device through dynamic buffers: one per vertex format and
 * one index ring shared by all formats. A caller locks room, fills it, unlocks and draws; the draw
 * finds its data through LastStart, so it must come before the next lock of the same buffer.
 * Batches are appended until the space runs out, then writing starts again at the front. The
 * buffers live in D3DPOOL_DEFAULT and therefore have to be released before a device reset and
 * created anew after it.
 */
#include "base/log.h"
#include "render/renderer.h"
#include "render/vertex_formats.h"

namespace {
constexpr uint32_t kIndexRingCapacity = 5000;
// Spare room on top of the request that forced the growth; it also keeps count below Capacity,
// which the wrap tests rely on.
constexpr uint32_t kGrowthMargin = 100;
// The discard and no-overwrite lock flags are valid only on dynamic buffers; write-only means
// callers must not read back what they wrote.
constexpr DWORD kDynamicUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
} // namespace

void CRenderer::CreateVertexBuffer(TDynamicBuffer& buffer) {
  Device->CreateVertexBuffer(buffer.Stride * buffer.Capacity, kDynamicUsage, 0, D3DPOOL_DEFAULT, &buffer.VertexBuffer,
                             nullptr);
}

void CRenderer::CreateVertexBuffers() {
  for (int format = 0; format < VF_COUNT; ++format) {
    TDynamicBuffer& buffer = Buffers[format];
    buffer.Elements = VertexFormatElements[format];
    buffer.Stride = VertexFormatStrides[format];
    // A capacity reached by growing survives release and re-creation, so the buffer need not grow
    // again.
    if (buffer.Capacity == 0) buffer.Capacity = VertexFormatInitialCapacity[format];
    buffer.Position = buffer.LastStart = 0;
    CreateVertexBuffer(buffer);
    Device->CreateVertexDeclaration(buffer.Elements, &buffer.Declaration);
  }
}

void CRenderer::ReleaseVertexBuffers() {
  for (TDynamicBuffer& buffer : Buffers) {
    if (buffer.VertexBuffer) buffer.VertexBuffer->Release();
    if (buffer.Declaration) buffer.Declaration->Release();
    buffer.VertexBuffer = nullptr;
    buffer.Declaration = nullptr;
  }
  if (Indices.IndexBuffer) Indices.IndexBuffer->Release();
  Indices.IndexBuffer = nullptr;
}

void CRenderer::CreateIndexRing(uint32_t capacity) {
  if (Indices.IndexBuffer) Indices.IndexBuffer->Release();
  Indices.IndexBuffer = nullptr;
  Indices.Capacity = capacity;
  Indices.Position = Indices.LastStart = 0;
  Device->CreateIndexBuffer(capacity * sizeof(uint16_t), kDynamicUsage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                            &Indices.IndexBuffer, nullptr);
}

void CRenderer::CreateIndexBuffer() { CreateIndexRing(Indices.Capacity ? Indices.Capacity : kIndexRingCapacity); }

// Returns room for count vertices, or null for a bad format, a missing buffer or a failed lock; on
// null the caller must neither write nor draw.
void* CRenderer::LockVertices(int format, uint32_t count) {
  if (format < 0 || format >= VF_COUNT) return nullptr;
  TDynamicBuffer& buffer = Buffers[format];
  // A request equal to the capacity grows the buffer too: 1000 vertices in a buffer of 1000 make
  // it 1100.
  if (count >= buffer.Capacity) {
    // Growing recreates the buffer, which must not happen inside a scene on every driver.
    EndScene();
    BeginScene();
    LogPrint("INF: uNumVertex(%d) > LockVertexBuffer(%d), growing buffer\n", count, buffer.Capacity);
    buffer.Capacity = count + kGrowthMargin;
    if (buffer.VertexBuffer) buffer.VertexBuffer->Release();
    buffer.VertexBuffer = nullptr;
    CreateVertexBuffer(buffer);
    buffer.Position = 0;
  }
  // The last slot is never filled: at position 900 of 1000, a request for 100 starts again at 0.
  if (buffer.Position + count >= buffer.Capacity) buffer.Position = 0;
  if (!buffer.VertexBuffer) return nullptr;
  void* data = nullptr;
  // At the front, discard lets the driver supply fresh memory while the GPU still reads the old
  // contents. Further on, no-overwrite promises that earlier batches stay untouched, so the lock
  // need not wait.
  DWORD flags = buffer.Position ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD;
  if (FAILED(buffer.VertexBuffer->Lock(buffer.Position * buffer.Stride, count * buffer.Stride, &data, flags)))
    return nullptr;
  buffer.LastStart = buffer.Position;
  buffer.Position += count;
  VerticesLocked = true;
  return data;
}

void CRenderer::UnlockVertices(int format) {
  if (format < 0 || format >= VF_COUNT || !Buffers[format].VertexBuffer) return;
  Buffers[format].VertexBuffer->Unlock();
  VerticesLocked = false;
}

// Works on the shared ring as LockVertices does on a format's buffer; the indices are 16-bit and
// count from the start of the vertex batch they belong to.
uint16_t* CRenderer::LockIndices(uint32_t count) {
  if (count >= Indices.Capacity) {
    // The ring was meant to hold every request; a larger one grows it rather than writing past its end.
    EndScene();
    BeginScene();
    LogPrint("INF: uNumIndex(%d) > LockIndexBuffer(%d), growing buffer\n", count, Indices.Capacity);
    CreateIndexRing(count + kGrowthMargin);
  }
  DWORD flags = D3DLOCK_NOOVERWRITE;
  if (Indices.Position + count >= Indices.Capacity) {
    Indices.Position = 0;
    flags = D3DLOCK_DISCARD;
  }
  if (!Indices.IndexBuffer) return nullptr;
  void* data = nullptr;
  if (FAILED(Indices.IndexBuffer->Lock(Indices.Position * sizeof(uint16_t), count * sizeof(uint16_t), &data, flags)))
    return nullptr;
  Indices.LastStart = Indices.Position;
  Indices.Position += count;
  return static_cast<uint16_t*>(data);
}

void CRenderer::UnlockIndices() {
  if (Indices.IndexBuffer) Indices.IndexBuffer->Unlock();
}

void CRenderer::DrawLocked(int format, D3DPRIMITIVETYPE type, uint32_t primCount) {
  if (format < 0 || format >= VF_COUNT) return;
  TDynamicBuffer& buffer = Buffers[format];
  Device->SetVertexDeclaration(buffer.Declaration);
  Device->SetStreamSource(0, buffer.VertexBuffer, 0, buffer.Stride);
  Device->DrawPrimitive(type, buffer.LastStart, primCount);
}

// Needs both a vertex and an index batch locked and unlocked beforehand.
void CRenderer::DrawLockedIndexed(int format, D3DPRIMITIVETYPE type, uint32_t primCount) {
  if (format < 0 || format >= VF_COUNT) return;
  TDynamicBuffer& buffer = Buffers[format];
  Device->SetVertexDeclaration(buffer.Declaration);
  Device->SetIndices(Indices.IndexBuffer);
  Device->SetStreamSource(0, buffer.VertexBuffer, 0, buffer.Stride);
  // LastStart serves as the base vertex, so index 0 means the batch's first vertex. With LastStart
  // 300 and Position 340, index 0 reads vertex 300 and the batch spans 40 vertices.
  Device->DrawIndexedPrimitive(type, static_cast<INT>(buffer.LastStart), 0, buffer.Position - buffer.LastStart,
                               Indices.LastStart, primCount);
}

void CRenderer::BeginFrame() {
  // Back at position 0, the first vertex lock of the frame discards the old contents.
  for (TDynamicBuffer& buffer : Buffers) buffer.Position = buffer.LastStart = 0;
  Indices.Position = Indices.LastStart = 0;
  SetRenderTarget(-1);
}
