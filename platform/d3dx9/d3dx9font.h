#pragma once
// D3DX text: fonts found through fontconfig ("Arial" resolves to a metric-compatible face), glyphs
// rasterised by FreeType, anti-aliased into a cached atlas and drawn with the device. Drawing saves and
// restores the device state it touches.
#include "platform/d3d9/d3d9.h"

// DrawText format flags
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0

#define LF_FACESIZE 32

struct D3DXFONT_DESCA {
  INT Height;  // pixels: positive for the character cell (ascent + descent), negative for the em size
  UINT Width;  // ignored: glyphs keep their natural proportions
  UINT Weight; // FW_*; 0 means normal
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;
  BYTE PitchAndFamily;
  char FaceName[LF_FACESIZE];
};
typedef D3DXFONT_DESCA D3DXFONT_DESC;

// Sprites batch text in D3DX; text here is always drawn at once, so callers pass null.
class ID3DXSprite;

class ID3DXFont : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
  virtual HRESULT GetDescA(D3DXFONT_DESCA* pDesc) = 0;
  // Draws Count characters (-1: up to the terminating NUL; bytes are Windows-1252) into pRect with Color
  // (alpha included), on the current render target. Without DT_SINGLELINE, "\n" and "\r\n" break lines.
  // Without DT_NOCLIP nothing is drawn outside pRect. DT_CALCRECT draws nothing and sets pRect's right and
  // bottom to fit the text. Returns the text's height in pixels (with DT_VCENTER or DT_BOTTOM, the offset
  // from pRect's top to the bottom of the text), 0 on failure.
  virtual INT DrawTextA(ID3DXSprite* pSprite, const char* pString, INT Count, RECT* pRect, DWORD Format,
                        D3DCOLOR Color) = 0;
  // The atlas lives in the managed pool: there is nothing to release or restore around a device reset.
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

// fontconfig finds a face for any name, as GDI does. D3DXERR_INVALIDDATA when no font can be opened at the
// height (0, or beyond 1024 pixels), D3DERR_INVALIDCALL for null arguments or while a state block records.
HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* pDevice, const D3DXFONT_DESCA* pDesc, ID3DXFont** ppFont);
#define D3DXCreateFontIndirect D3DXCreateFontIndirectA
