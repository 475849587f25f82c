/*
 * Turns a plain list of vertices into a managed vertex buffer of distinct corners plus a 32-bit
 * index buffer, and draws from the pair. Fill replaces any earlier contents and either builds both
 * buffers or leaves the object empty. Draw takes the declaration and stride from the renderer's
 * buffer of the same format.
 */
#include "render/static_vertices.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/renderer.h"
#include "render/vertex_formats.h"

namespace {

// Copies size bytes into a new buffer's storage; false (and nothing kept) when it cannot be locked.
template <typename TBuffer>
bool Upload(TBuffer* buffer, const void* data, size_t size) {
  void* out = nullptr;
  if (FAILED(buffer->Lock(0, 0, &out, 0))) return false;
  std::memcpy(out, data, size);
  buffer->Unlock();
  return true;
}

} // namespace

// Assignment copies nothing: the target drops its own buffers and must be filled again, while
// self-assignment keeps them.
CStaticVertices& CStaticVertices::operator=(const CStaticVertices& other) {
  if (this != &other) Release();
  return *this;
}

// The old buffers go before the arguments are checked, so a refused call also leaves the object
// empty.
bool CStaticVertices::Fill(CRenderer& renderer, int format, const void* vertices, uint32_t count) {
  Release();
  if (format < 0 || format >= VF_COUNT || count == 0 || !renderer.Device) return false;
  const uint32_t stride = VertexFormatStrides[format];
  const char* bytes = static_cast<const char*>(vertices);
  // Each distinct corner once, in the order of first use; the index list then walks the corners as given.
  std::vector<char> unique;
  std::vector<uint32_t> indices(count);
  // The keys view the caller's vertices rather than unique, whose storage moves as it grows.
  std::unordered_map<std::string_view, uint32_t> seen;
  seen.reserve(count);
  for (uint32_t v = 0; v < count; ++v) {
    const std::string_view corner(bytes + static_cast<size_t>(v) * stride, stride);
    // The size is read before the insertion, so a new corner gets the next free index. Corners A B
    // C C B D give indices 0 1 2 2 1 3 and four stored vertices. Comparison is by bytes, so 0.0
    // and -0.0 stay apart.
    const auto [at, added] = seen.emplace(corner, static_cast<uint32_t>(seen.size()));
    if (added) unique.insert(unique.end(), corner.begin(), corner.end());
    indices[v] = at->second;
  }
  UniqueCount = static_cast<uint32_t>(seen.size());
  IDirect3DDevice9* device = renderer.Device;
  // The chain stops at the first failure, and Release then frees whatever was already made.
  // Managed buffers survive a device reset without being filled again.
  const bool made =
      SUCCEEDED(device->CreateVertexBuffer(static_cast<UINT>(unique.size()), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                           &Vertices, nullptr)) &&
      Upload(Vertices, unique.data(), unique.size()) &&
      SUCCEEDED(device->CreateIndexBuffer(count * sizeof(uint32_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX32,
                                          D3DPOOL_MANAGED, &Indices, nullptr)) &&
      Upload(Indices, indices.data(), indices.size() * sizeof(uint32_t));
  if (!made) Release();
  Format = format;
  return made;
}

// primCount must fit the count given to Fill: six corners make two triangles of a triangle list.
void CStaticVertices::Draw(CRenderer& renderer, D3DPRIMITIVETYPE type, uint32_t primCount) const {
  if (!Filled()) return;
  const TDynamicBuffer& ring = renderer.Buffers[Format];
  IDirect3DDevice9* device = renderer.Device;
  device->SetVertexDeclaration(ring.Declaration);
  device->SetStreamSource(0, Vertices, 0, ring.Stride);
  device->SetIndices(Indices);
  device->DrawIndexedPrimitive(type, 0, 0, UniqueCount, 0, primCount);
}

void CStaticVertices::Release() {
  if (Vertices) Vertices->Release();
  if (Indices) Indices->Release();
  Vertices = nullptr;
  Indices = nullptr;
  UniqueCount = 0;
}
