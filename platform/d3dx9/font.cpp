/*
 * Draws text through the Direct3D 9 fixed-function pipeline, one textured quad per glyph, sampled
 * from A8 atlas pages. D3DXCreateFontIndirectA opens the face and records a state block by running
 * SetTextState between BeginStateBlock and EndStateBlock. DrawTextA lays the string out against
 * the atlas, then Draw uploads changed pages, captures the caller's state, sets its own, issues
 * the quads and applies the captured state again. SetTextState thus serves both recording and
 * drawing, which keeps the saved states and the changed ones in step.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3dx9/d3dx9errors.h"
#include "platform/d3dx9/d3dx9font.h"
#include "platform/d3dx9/text_layout.h"

namespace {

// Field order and sizes must match kGlyphFVF: transformed position, diffuse colour, then one
// texture coordinate pair.
struct GlyphVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kGlyphFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The state text drawing needs. Set between BeginStateBlock and EndStateBlock it also names the states a
// draw saves and restores.
void SetTextState(IDirect3DDevice9* device) {
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } renderStates[] = {
      {D3DRS_ZENABLE, FALSE},
      {D3DRS_ZWRITEENABLE, FALSE},
      {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_CULLMODE, D3DCULL_NONE},
      {D3DRS_LIGHTING, FALSE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_CLIPPING, TRUE},
      {D3DRS_SCISSORTESTENABLE, FALSE},
      {D3DRS_WRAP0, 0},
      // Texels without coverage write nothing; the rest blend by coverage times the colour's alpha.
      {D3DRS_ALPHATESTENABLE, TRUE},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
      {D3DRS_ALPHABLENDENABLE, TRUE},
      {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
      {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
      {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_COLORWRITEENABLE, 0xf},
      {D3DRS_SRGBWRITEENABLE, FALSE},
  };
  for (const auto& entry : renderStates) device->SetRenderState(entry.state, entry.value);

  // The atlas is A8: colour from the vertex, alpha = coverage x vertex alpha.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // With coverage 128 and vertex alpha 128 the result is about 64 of 255, so the text colour
  // contributes roughly a quarter of the blended pixel.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
  // A disabled stage 1 ends the chain, so later stages the caller has set up add nothing to the
  // text.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

  // Glyph texels map one to one onto pixels.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
  device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, FALSE);

  // Draw binds a page texture here later; naming stage 0 in the recorded block is what brings the
  // caller's texture back afterwards.
  device->SetTexture(0, nullptr);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetFVF(kGlyphFVF);
  // DrawPrimitiveUP leaves stream 0 unset; the caller's stream comes back with the rest.
  device->SetStreamSource(0, nullptr, 0, 0);
}

class Font final : public ID3DXFont {
 public:
  // Takes over the caller's reference to textState without adding one, but adds its own to the
  // device; the destructor releases both.
  Font(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc, std::unique_ptr<FontFace> face,
       IDirect3DStateBlock9* textState)
      : Device(device), Desc(desc), Face(std::move(face)), Atlas(*Face), TextState(textState) {
    Device->AddRef();
  }

  ULONG AddRef() override { return ++References; }
  ULONG Release() override {
    // The count is kept in a local because the member no longer exists after the delete.
    const ULONG left = --References;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    Device->AddRef();
    *ppDevice = Device;
    return D3D_OK;
  }

  HRESULT GetDescA(D3DXFONT_DESCA* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = Desc;
    return D3D_OK;
  }

  INT DrawTextA(ID3DXSprite*, const char* pString, INT Count, RECT* pRect, DWORD Format, D3DCOLOR Color) override {
    if (!pString || !pRect) return 0;
    // A negative Count means a null-terminated string; otherwise Count is an upper limit and an
    // earlier terminator still ends the text.
    const size_t length = Count < 0 ? std::strlen(pString) : strnlen(pString, (size_t)Count);
    if (length == 0) return 0;
    const TextLayout layout = LayOutText(Atlas, Face->LineHeight(), Face->Ascent(), pString, length, *pRect, Format);
    // Measuring only resizes the rectangle from its left and top corner and leaves the device
    // untouched.
    if (Format & DT_CALCRECT) {
      pRect->right = pRect->left + layout.Width;
      pRect->bottom = pRect->top + layout.Height;
    } else if (!Draw(layout, Color)) {
      return 0;
    }
    // For vertically centred or bottom-aligned text the result runs from the rectangle's top to
    // the text's bottom: top 100, layout top 130 and height 20 give 50, not 20.
    return (Format & (DT_VCENTER | DT_BOTTOM)) ? layout.Top + layout.Height - pRect->top : layout.Height;
  }

  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  ~Font() override {
    for (IDirect3DTexture9* texture : PageTextures) texture->Release();
    TextState->Release();
    Device->Release();
  }

  // Brings the atlas textures up to date with the pages glyphs were added to.
  bool UploadChangedPages() {
    std::vector<AtlasPage>& pages = Atlas.Pages();
    const UINT size = Atlas.PageSize();
    for (size_t index = 0; index < pages.size(); ++index) {
      // Textures are created in page order, so PageTextures[i] belongs to page i. After a failure
      // the textures made so far stay, and the next draw resumes at the first missing one.
      if (index == PageTextures.size()) {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(Device->CreateTexture(size, size, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &texture, nullptr))) {
          return false;
        }
        PageTextures.push_back(texture);
      }
      if (!pages[index].Changed) continue;
      D3DLOCKED_RECT locked;
      if (FAILED(PageTextures[index]->LockRect(0, &locked, nullptr, 0))) return false;
      // Copied row by row because the locked Pitch may be larger than the page width.
      for (UINT row = 0; row < size; ++row) {
        std::memcpy(static_cast<BYTE*>(locked.pBits) + (size_t)row * locked.Pitch, &pages[index].Coverage[(size_t)row * size],
                    size);
      }
      PageTextures[index]->UnlockRect(0);
      // Cleared only after the copy, so a page whose lock failed is tried again on the next draw.
      pages[index].Changed = false;
    }
    return true;
  }

  bool Draw(const TextLayout& layout, D3DCOLOR color) {
    if (layout.Quads.empty()) return true;
    // Capture refreshes the recorded states with the caller's current values, so it must come
    // before SetTextState.
    if (!UploadChangedPages() || FAILED(TextState->Capture())) return false;
    SetTextState(Device);
    // Direct3D samples texel centres at pixel centres when a pre-transformed quad starts half a pixel up
    // and left of the pixel grid.
    const float texel = 1.0f / Atlas.PageSize();
    bool drawn = true;
    std::vector<GlyphVertex> vertices;
    // One draw call per page, since only one texture is bound at a time; pages without quads in
    // this text are skipped.
    for (UINT page = 0; page < PageTextures.size(); ++page) {
      vertices.clear();
      for (const TextQuad& quad : layout.Quads) {
        if (quad.Page != page) continue;
        const float x0 = quad.Screen.left - 0.5f, y0 = quad.Screen.top - 0.5f;
        const float x1 = quad.Screen.right - 0.5f, y1 = quad.Screen.bottom - 0.5f;
        const float u0 = quad.U * texel, v0 = quad.V * texel;
        // The texture extent comes from the quad's screen size, which keeps texels and pixels one
        // to one. On a 256 page, U 32 with a quad 8 pixels wide gives u from 0.125 to 0.15625.
        const float u1 = (quad.U + quad.Screen.right - quad.Screen.left) * texel;
        const float v1 = (quad.V + quad.Screen.bottom - quad.Screen.top) * texel;
        // Two triangles sharing the diagonal from top right to bottom left; with culling off their
        // winding does not matter.
        vertices.insert(vertices.end(), {{x0, y0, 0, 1, color, u0, v0},
                                         {x1, y0, 0, 1, color, u1, v0},
                                         {x0, y1, 0, 1, color, u0, v1},
                                         {x1, y0, 0, 1, color, u1, v0},
                                         {x1, y1, 0, 1, color, u1, v1},
                                         {x0, y1, 0, 1, color, u0, v1}});
      }
      if (vertices.empty()) continue;
      Device->SetTexture(0, PageTextures[page]);
      // A failed page does not stop the loop, so the remaining pages are still drawn and the state
      // is still restored below.
      drawn &= SUCCEEDED(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)vertices.size() / 3, vertices.data(),
                                                 sizeof(GlyphVertex)));
    }
    TextState->Apply();
    return drawn;
  }

  // Starts at one: the reference handed to whoever created the font.
  ULONG References = 1;
  IDirect3DDevice9* Device;
  D3DXFONT_DESCA Desc;
  std::unique_ptr<FontFace> Face;
  // Must stay declared after Face: members initialise in declaration order, and the atlas keeps a
  // reference to *Face.
  GlyphAtlas Atlas;
  IDirect3DStateBlock9* TextState; // records which states a draw changes; holds the caller's values meanwhile
  std::vector<IDirect3DTexture9*> PageTextures;
};

} // namespace

HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* pDevice, const D3DXFONT_DESCA* pDesc, ID3DXFont** ppFont) {
  if (!ppFont) return D3DERR_INVALIDCALL;
  *ppFont = nullptr;
  if (!pDevice || !pDesc) return D3DERR_INVALIDCALL;
  D3DXFONT_DESCA desc = *pDesc;
  // Forces a terminator, since the name is passed on as a C string and the caller's array may be
  // full.
  desc.FaceName[LF_FACESIZE - 1] = '\0';
  std::unique_ptr<FontFace> face = FontFace::Open(desc.FaceName, desc.Height, desc.Weight, desc.Italic != FALSE);
  if (!face) return D3DXERR_INVALIDDATA;

  IDirect3DStateBlock9* textState = nullptr;
  // Until EndStateBlock, the Set calls are recorded and do not change the device.
  HRESULT hr = pDevice->BeginStateBlock();
  if (FAILED(hr)) return hr;
  SetTextState(pDevice);
  hr = pDevice->EndStateBlock(&textState);
  if (FAILED(hr)) return hr;
  *ppFont = new Font(pDevice, desc, std::move(face), textState);
  return D3D_OK;
}
