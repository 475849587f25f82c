#include "platform/d3dx9/glyph_atlas.h"

#include <algorithm>

namespace {

// One empty texel between glyphs keeps filtered sampling from picking up a neighbour.
constexpr UINT kPadding = 1;
constexpr UINT kMinPageSize = 256;
constexpr UINT kMaxPageSize = 4096;

// Room for four rows of glyphs per page: enough for the usual characters of a small font in one page.
UINT PageSizeFor(int lineHeight) {
  UINT size = kMinPageSize;
  while (size < (UINT)lineHeight * 4 && size < kMaxPageSize) size *= 2;
  return size;
}

} // namespace

GlyphAtlas::GlyphAtlas(FontFace& face) : Face(face), Size(PageSizeFor(face.LineHeight())) {}

const AtlasGlyph& GlyphAtlas::Glyph(uint32_t codepoint) {
  auto found = Glyphs.find(codepoint);
  if (found != Glyphs.end()) return found->second;

  const GlyphBitmap bitmap = Face.Render(codepoint);
  AtlasGlyph glyph;
  glyph.Left = bitmap.Left;
  glyph.Top = bitmap.Top;
  glyph.Advance = bitmap.Advance;
  if (bitmap.Width > 0 && bitmap.Height > 0 && Place(bitmap.Width, bitmap.Height, &glyph)) {
    glyph.Width = bitmap.Width;
    glyph.Height = bitmap.Height;
    AtlasPage& page = PageList[glyph.Page];
    for (UINT y = 0; y < bitmap.Height; ++y) {
      std::copy_n(&bitmap.Coverage[(size_t)y * bitmap.Width], bitmap.Width,
                  &page.Coverage[(size_t)(glyph.Y + y) * Size + glyph.X]);
    }
    page.Changed = true;
  }
  return Glyphs.emplace(codepoint, glyph).first->second;
}

bool GlyphAtlas::Place(UINT width, UINT height, AtlasGlyph* glyph) {
  if (width + kPadding > Size || height + kPadding > Size) return false;
  if (RowX + width + kPadding > Size) { // next row
    RowY += RowHeight;
    RowX = 0;
    RowHeight = 0;
  }
  if (PageList.empty() || RowY + height + kPadding > Size) { // next page
    PageList.push_back({std::vector<BYTE>((size_t)Size * Size, 0), true});
    RowX = RowY = RowHeight = 0;
  }
  glyph->Page = (UINT)PageList.size() - 1;
  glyph->X = RowX;
  glyph->Y = RowY;
  RowX += width + kPadding;
  RowHeight = std::max(RowHeight, height + kPadding);
  return true;
}
