/*
 * Turns an application's element array into a checked list and a per-semantic summary.
 * ParseElements validates and copies the elements up to the terminator; the constructor takes such
 * a list and fills layout_ from it once. GetDeclaration hands the list back with the terminator
 * added again.
 */
#include "platform/d3d9/vertex_declaration.h"

#include <cstddef>

#include "platform/d3d9/device_state.h"

namespace {

struct TypeInfo {
  BYTE Components;
  BYTE Bytes;
};

// Indexed directly by the D3DDECLTYPE value, so the rows must keep that enum's order and end just
// before D3DDECLTYPE_UNUSED.
constexpr TypeInfo kTypes[] = {
    {1, 4},  // FLOAT1
    {2, 8},  // FLOAT2
    {3, 12}, // FLOAT3
    {4, 16}, // FLOAT4
    {4, 4},  // D3DCOLOR
    {4, 4},  // UBYTE4
    {2, 4},  // SHORT2
    {4, 8},  // SHORT4
    {4, 4},  // UBYTE4N
    {2, 4},  // SHORT2N
    {4, 8},  // SHORT4N
    {2, 4},  // USHORT2N
    {4, 8},  // USHORT4N
    {3, 4},  // UDEC3
    {3, 4},  // DEC3N
    {2, 4},  // FLOAT16_2
    {4, 8},  // FLOAT16_4
};

} // namespace

BYTE DeclTypeComponents(BYTE type) { return type < D3DDECLTYPE_UNUSED ? kTypes[type].Components : 0; }
UINT DeclTypeSize(BYTE type) { return type < D3DDECLTYPE_UNUSED ? kTypes[type].Bytes : 0; }

bool VertexDeclaration::ParseElements(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& out) {
  out.clear();
  if (!elements) return false;
  for (UINT i = 0; i < MAXD3DDECLLENGTH; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    // Must come before the range checks, which would reject the terminator for its type. The
    // terminator is not copied to out.
    if (e.Stream == 0xFF) return e.Type == D3DDECLTYPE_UNUSED;
    if (e.Stream >= kMaxStreams || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > D3DDECLUSAGE_SAMPLE) return false;
    out.push_back(e);
  }
  // The limit was reached without a terminator. On failure out may still hold the elements read so
  // far.
  return false;
}

VertexDeclaration::VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, bool holdsDevice)
    : DeviceObject(device, holdsDevice), elements_(std::move(elements)) {
  for (const D3DVERTEXELEMENT9& e : elements_) {
    switch (e.Usage) {
      case D3DDECLUSAGE_POSITIONT:
        layout_.PositionT = true;
        break;
      case D3DDECLUSAGE_NORMAL:
        if (e.UsageIndex == 0) layout_.HasNormal = true;
        break;
      case D3DDECLUSAGE_PSIZE:
        if (e.UsageIndex == 0) layout_.HasPointSize = true;
        break;
      case D3DDECLUSAGE_COLOR:
        if (e.UsageIndex < 2) layout_.HasColor[e.UsageIndex] = true;
        break;
      case D3DDECLUSAGE_TEXCOORD:
        // Usage indices beyond the arrays of the layout are skipped here and for colours, but the
        // elements stay in elements_.
        if (e.UsageIndex < 8) layout_.TexCoordSize[e.UsageIndex] = DeclTypeComponents(e.Type);
        break;
      default:
        break;
    }
  }
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) {
  if (!pNumElements) return D3DERR_INVALIDCALL;
  *pNumElements = static_cast<UINT>(elements_.size() + 1);
  // A null array is a size query: three elements report 4, the room the copy below needs with its
  // terminator.
  if (!pElement) return D3D_OK;
  for (std::size_t i = 0; i < elements_.size(); ++i) pElement[i] = elements_[i];
  pElement[elements_.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
  return D3D_OK;
}
