#pragma once
// The glyphs of one font, rendered on first use and packed into square pages of coverage bytes (one byte
// per texel, rows top first), ready to become A8 textures.
#include <unordered_map>
#include <vector>

#include "platform/d3dx9/font_face.h"

struct AtlasGlyph {
  int Left = 0, Top = 0, Advance = 0; // as in GlyphBitmap
  UINT Width = 0, Height = 0;
  UINT Page = 0, X = 0, Y = 0; // where the bitmap sits; meaningless when Width or Height is 0
};

struct AtlasPage {
  std::vector<BYTE> Coverage; // PageSize * PageSize
  bool Changed = true;        // glyphs were added since the owner last took the page
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(FontFace& face);

  // A glyph too large for a page keeps its advance but has no bitmap.
  const AtlasGlyph& Glyph(uint32_t codepoint);

  UINT PageSize() const { return Size; }
  std::vector<AtlasPage>& Pages() { return PageList; }

 private:
  bool Place(UINT width, UINT height, AtlasGlyph* glyph);

  FontFace& Face;
  UINT Size;
  std::unordered_map<uint32_t, AtlasGlyph> Glyphs;
  std::vector<AtlasPage> PageList;
  // Shelf packing: glyphs fill the current row of the last page left to right; a new row starts below the
  // tallest glyph of the row, a new page when the rows reach the bottom.
  UINT RowX = 0, RowY = 0, RowHeight = 0;
};
