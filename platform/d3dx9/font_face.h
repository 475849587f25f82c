#pragma once
// A font face found by fontconfig and rasterised by FreeType at the size of a D3DX font description.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/win_types.h"

struct GlyphBitmap {
  int Left = 0;    // from the pen position to the bitmap's left edge, pixels
  int Top = 0;     // from the baseline up to the bitmap's top edge, pixels
  int Advance = 0; // pen movement, whole pixels
  UINT Width = 0, Height = 0;
  std::vector<BYTE> Coverage; // Width * Height anti-aliased coverage values, rows top first
};

class FontFace {
 public:
  // Height as in D3DXFONT_DESC: positive for the character cell (ascent + descent), negative for the em
  // size. Null when fontconfig finds no font file or FreeType cannot open it.
  static std::unique_ptr<FontFace> Open(const char* family, int height, UINT weight, bool italic);
  ~FontFace();

  // The face fontconfig chose, e.g. "Liberation Sans" for "Arial".
  const std::string& FamilyName() const { return Family; }
  // Pixels from the top of a line to its baseline, and the distance between lines (ascent + descent).
  int Ascent() const { return AscentPixels; }
  int LineHeight() const { return LineHeightPixels; }

  // A font without the character gives its "missing glyph" box.
  GlyphBitmap Render(uint32_t codepoint);

 private:
  FontFace() = default;

  struct FreeType;
  std::unique_ptr<FreeType> Library;
  std::string Family;
  int AscentPixels = 0;
  int LineHeightPixels = 0;
};
