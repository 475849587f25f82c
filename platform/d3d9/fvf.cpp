/*
 * Turns an FVF code into vertex elements by walking its parts in memory order, from position to
 * texture coordinates. A running byte offset passes through the helper, so the order of the calls
 * is the vertex layout, and moving one shifts the parts after it. The result means something only
 * on success: on failure the list may be empty or partly filled. No end marker is appended.
 */
#include "platform/d3d9/fvf.h"

namespace {

// Places one element at the current offset, then moves the offset on by its size; `bytes` must
// match `type`, as neither is derived from the other.
void Add(std::vector<D3DVERTEXELEMENT9>& elements, WORD& offset, BYTE type, BYTE usage, BYTE index, WORD bytes) {
  elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
  offset = static_cast<WORD>(offset + bytes);
}

} // namespace

bool ElementsFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements) {
  elements.clear();
  constexpr DWORD kKnown = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                           D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR | 0xFFFF0000u;
  if (fvf & ~kKnown) return false;
  WORD offset = 0;
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  switch (position) {
    case D3DFVF_XYZ:
      Add(elements, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
      break;
    case D3DFVF_XYZRHW:
      Add(elements, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
      break;
    case D3DFVF_XYZW:
      Add(elements, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16);
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
      Add(elements, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
      int betas = static_cast<int>((position - D3DFVF_XYZ) / 2);
      bool lastIsIndices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
      int weights = lastIsIndices ? betas - 1 : betas;
      if (weights > 0) {
        Add(elements, offset, static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0,
            static_cast<WORD>(4 * weights));
      }
      if (lastIsIndices) {
        // When both flags are set, UBYTE4 wins; either type takes four bytes.
        BYTE type = (fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR;
        Add(elements, offset, type, D3DDECLUSAGE_BLENDINDICES, 0, 4);
      }
      break;
    }
    default:
      return false;
  }
  if (fvf & D3DFVF_NORMAL) Add(elements, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
  if (fvf & D3DFVF_PSIZE) Add(elements, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
  if (fvf & D3DFVF_DIFFUSE) Add(elements, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
  if (fvf & D3DFVF_SPECULAR) Add(elements, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
  DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (texCount > 8) return false;
  for (DWORD i = 0; i < texCount; ++i) {
    // Two bits per set above bit 16: 0 = 2 floats, 1 = 3, 2 = 4, 3 = 1.
    static const BYTE kComponents[4] = {2, 3, 4, 1};
    // If bits 16 and 17 hold 1, set 0 has 3 floats: FLOAT1 + 2 is FLOAT3, 12 bytes. This relies on
    // FLOAT1 to FLOAT4 being consecutive values.
    BYTE components = kComponents[(fvf >> (16 + 2 * i)) & 3];
    Add(elements, offset, static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + components - 1), D3DDECLUSAGE_TEXCOORD,
        static_cast<BYTE>(i), static_cast<WORD>(4 * components));
  }
  return true;
}
