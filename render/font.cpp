/*
 * Wraps one D3DX font behind two flags: Created says that Font may be used, CreatePending that a
 * remembered description still waits to become a font. Drawing and measuring both settle a waiting
 * request first, then return 0 unless Created holds.
 */
#include "render/font.h"

#include <cstdio>

#include "base/log.h"
#include "platform/d3dx9/d3dx9font.h"
#include "render/renderer.h"

bool CFont::Create(const char* face, int height, bool bold, bool italic) {
  Destroy();
  // Cleared before the attempt, so a face that cannot be created is logged once and not tried
  // again on the next draw.
  CreatePending = false;
  Created = true;
  D3DXFONT_DESCA desc{};
  desc.Height = height;
  desc.Width = 0;
  desc.Weight = bold ? 700 : 0;
  desc.MipLevels = 0;
  desc.Italic = italic;
  desc.CharSet = 1;   // DEFAULT_CHARSET
  desc.OutputPrecision = 0;
  desc.Quality = 4;   // ANTIALIASED_QUALITY
  desc.PitchAndFamily = 0;
  std::snprintf(desc.FaceName, sizeof desc.FaceName, "%s", face ? face : "");
  if (FAILED(D3DXCreateFontIndirectA(g_Renderer.Device, &desc, &Font)) || !Font) {
    LogPrint("ERR: Can't create font %s\n", face ? face : "");
    Font = nullptr;
    Created = false;
  }
  return Created;
}

void CFont::CreateOnFirstDraw(const char* face, int height, bool bold, bool italic) {
  Destroy();
  Pending = {face ? face : "", height, bold, italic};
  CreatePending = true;
}

void CFont::Destroy() {
  if (!Created) return;
  if (Font) Font->Release();
  Font = nullptr;
  Created = false;
}

int CFont::DrawText(CRenderer* renderer, const char* text, const float pos[2], D3DCOLOR color, uint32_t format) {
  if (CreatePending) Create(Pending.Face.c_str(), Pending.Height, Pending.Bold, Pending.Italic);
  if (!Created || !renderer || !text) return 0;
  // The right and bottom values are the target's edges, not a size counted from pos.
  RECT rect{static_cast<LONG>(pos[0]), static_cast<LONG>(pos[1]), renderer->TargetWidth, renderer->TargetHeight};
  return Font->DrawTextA(nullptr, text, -1, &rect, format, color);
}

int CFont::TextWidth(CRenderer* renderer, const char* text) {
  if (CreatePending) Create(Pending.Face.c_str(), Pending.Height, Pending.Bold, Pending.Italic);
  if (!Created || !renderer || !text) return 0;
  RECT rect{0, 0, renderer->TargetWidth, renderer->TargetHeight};
  // DT_CALCRECT draws nothing and rewrites rect to the text's extent, so the colour is irrelevant.
  Font->DrawTextA(nullptr, text, -1, &rect, DT_CALCRECT, 0);
  return static_cast<int>(rect.right - rect.left);
}
