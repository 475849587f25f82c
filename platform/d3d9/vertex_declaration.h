#pragma once
// IDirect3DVertexDeclaration9, plus the summary of its elements that shapes fixed-function programs.
#include <vector>

#include "platform/d3d9/device_object.h"

// What a declaration provides, by semantic. Sizes are component counts (0 = absent).
struct VertexLayout {
  bool PositionT = false; // pre-transformed (POSITIONT, or FVF XYZRHW)
  bool HasNormal = false;
  bool HasPointSize = false;
  bool HasColor[2] = {false, false};
  BYTE TexCoordSize[8] = {};
};

class VertexDeclaration final : public DeviceObject<IDirect3DVertexDeclaration9> {
 public:
  // Null pointer or a malformed list (bad type, usage or stream, no D3DDECL_END within MAXD3DDECLLENGTH): false.
  static bool ParseElements(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& out);

  // elements excludes D3DDECL_END. holdsDevice false: one the device makes for SetFVF and deletes itself.
  VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, bool holdsDevice = true);

  HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

  const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }
  const VertexLayout& Layout() const { return layout_; }

 private:
  const std::vector<D3DVERTEXELEMENT9> elements_;
  VertexLayout layout_;
};

// Components of a declaration type (D3DCOLOR counts 4).
BYTE DeclTypeComponents(BYTE type);
// Bytes of a declaration type.
UINT DeclTypeSize(BYTE type);
