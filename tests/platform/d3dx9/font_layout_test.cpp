// Fonts found through fontconfig, glyphs packed into the atlas, and text laid out by the DT_ flags,
// without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9font.h"
#include "platform/d3dx9/text_layout.h"

namespace {

// Checks the text pipeline on the CPU, from finding a face to placing quads. A FontFace supplies
// metrics and glyph bitmaps, a GlyphAtlas built on it packs those bitmaps into pages, and
// LayOutText takes the atlas with the face's line height and ascent and returns quads holding
// screen rectangles and atlas positions. Each test that uses an atlas declares the face first, so
// the face outlives it. The exact metrics hold only where fontconfig resolves Arial to Liberation
// Sans.
UINT CoverageSum(const GlyphBitmap& glyph) {
  UINT sum = 0;
  // Each texel adds up to 255, so the sum grows with both the area and the opacity of the glyph
  // and serves as a measure of ink.
  for (BYTE b : glyph.Coverage) sum += b;
  return sum;
}

// A positive height is the whole cell, shared out as 1854 to 434: 100 * 1854 / 2288 = 81.03, so
// the ascent is 81 and the line height stays 100. A negative height is the em: 20 * 1854 / 2048
// rounds to 18 and 20 * 434 / 2048 to 4, which makes a line of 22.
TEST(FontFace, ArialResolvesToAMetricCompatibleFaceWithGdiCellHeights) {
  struct Case {
    int height;
    int ascent, lineHeight;
  };
  // Liberation Sans: Windows ascent 1854 and descent 434 of 2048 units per em.
  const Case cases[] = {
      {24, 19, 24},  // the cell is the height; ascent 24 * 1854 / 2288
      {100, 81, 100},
      {-20, 18, 22}, // the em is 20 pixels: ascent 18.1, descent 4.2
  };
  for (const Case& c : cases) {
    std::unique_ptr<FontFace> face = FontFace::Open("Arial", c.height, FW_NORMAL, false);
    ASSERT_TRUE(face) << c.height;
    // The family is pinned because the expected numbers come from this face's metrics; another
    // substitute would fail here first and explain the rest.
    EXPECT_EQ(face->FamilyName(), "Liberation Sans");
    EXPECT_EQ(face->Ascent(), c.ascent) << c.height;
    EXPECT_EQ(face->LineHeight(), c.lineHeight) << c.height;
  }
}

TEST(FontFace, WeightAndItalicChooseTheStyledFaces) {
  std::unique_ptr<FontFace> regular = FontFace::Open("Arial", 40, 0, false);
  std::unique_ptr<FontFace> bold = FontFace::Open("Arial", 40, FW_BOLD, false);
  std::unique_ptr<FontFace> italic = FontFace::Open("Arial", 40, 0, true);
  ASSERT_TRUE(regular && bold && italic);
  // In this face 'I' is a single upright stem, so weight and slant show directly in its ink and
  // width. The bold one must have over a quarter more ink.
  const GlyphBitmap plainI = regular->Render('I'), boldI = bold->Render('I'), slantedI = italic->Render('I');
  // A bold stem carries more ink; a slanted one is wider than the upright stem.
  EXPECT_GT(CoverageSum(boldI), CoverageSum(plainI) * 5 / 4);
  EXPECT_GT(slantedI.Width, plainI.Width + 4);
  EXPECT_GT(plainI.Height, 20u);
  EXPECT_GT(plainI.Advance, 5);
}

// Open reports refusal with a null pointer, for a zero height, an oversized one and a missing
// family name alike.
TEST(FontFace, AbsurdHeightsAreRefused) {
  EXPECT_FALSE(FontFace::Open("Arial", 0, 0, false));
  EXPECT_FALSE(FontFace::Open("Arial", 100000, 0, false));
  EXPECT_FALSE(FontFace::Open(nullptr, 24, 0, false));
}

TEST(GlyphAtlas, GlyphsArePackedWithoutOverlapAndKeepTheirCoverage) {
  std::unique_ptr<FontFace> face = FontFace::Open("Arial", 120, 0, false);
  ASSERT_TRUE(face);
  GlyphAtlas atlas(*face);
  const UINT size = atlas.PageSize();
  std::vector<uint32_t> codepoints;
  // The range starts after the space, which has no ink and would fail the width check below. With
  // the euro sign this makes 95 glyphs.
  for (uint32_t c = 33; c < 127; ++c) codepoints.push_back(c);
  codepoints.push_back(0x20ac); // euro sign

  std::vector<RECT> placed;
  std::vector<UINT> pages;
  for (uint32_t c : codepoints) {
    const AtlasGlyph glyph = atlas.Glyph(c);
    ASSERT_GT(glyph.Width, 0u) << c;
    // Right and bottom edges are exclusive, so a glyph may end exactly at the page size.
    ASSERT_LE(glyph.X + glyph.Width, size);
    ASSERT_LE(glyph.Y + glyph.Height, size);
    const RECT rect = {(LONG)glyph.X, (LONG)glyph.Y, (LONG)(glyph.X + glyph.Width), (LONG)(glyph.Y + glyph.Height)};
    for (size_t i = 0; i < placed.size(); ++i) {
      // Only rectangles on the same page can collide, and glyphs that merely touch do not count
      // because the edges are exclusive. The vectors placed, pages and codepoints share one index,
      // which lets the message name the earlier glyph.
      const bool overlap = pages[i] == glyph.Page && rect.left < placed[i].right && placed[i].left < rect.right &&
                           rect.top < placed[i].bottom && placed[i].top < rect.bottom;
      ASSERT_FALSE(overlap) << "glyph " << c << " overlaps glyph " << codepoints[i];
    }
    placed.push_back(rect);
    pages.push_back(glyph.Page);

    // The glyph is rendered afresh and compared row by row with its place in the page. Bitmap rows
    // are Width bytes apart and page rows are size bytes apart, so one comparison over the whole
    // block would not line up.
    const GlyphBitmap bitmap = face->Render(c);
    const AtlasPage& page = atlas.Pages()[glyph.Page];
    for (UINT y = 0; y < glyph.Height; ++y) {
      ASSERT_TRUE(std::equal(&bitmap.Coverage[y * bitmap.Width], &bitmap.Coverage[y * bitmap.Width] + bitmap.Width,
                             &page.Coverage[(glyph.Y + y) * size + glyph.X]))
          << "glyph " << c << " row " << y;
    }
  }
  EXPECT_GT(atlas.Pages().size(), 1u) << "120-pixel glyphs should fill more than one page";
  // A second request is served from the cache.
  const AtlasGlyph& again = atlas.Glyph('A');
  // Addresses are compared, not values, since a glyph rendered and packed a second time could look
  // the same.
  EXPECT_EQ(&again, &atlas.Glyph('A'));
}

TEST(TextLayout, FlagsPlaceTheTextInTheRectangle) {
  std::unique_ptr<FontFace> face = FontFace::Open("Arial", 20, 0, false);
  ASSERT_TRUE(face);
  GlyphAtlas atlas(*face);
  const RECT rect = {10, 20, 210, 120}; // 200 x 100
  const int lineHeight = face->LineHeight(), ascent = face->Ascent();

  struct Case {
    std::string name;
    std::string text;
    DWORD format;
    // Top of the first line in the same coordinates as rect, not an offset from it.
    LONG top;
    int horizontal; // 0 left, 1 centre, 2 right
  };
  // The literals rely on a line height of 20. One centred line starts at 20 + (100 - 20) / 2 = 60,
  // and two lines at the bottom start at 120 - 40 = 80, so DT_BOTTOM is expected to work without
  // DT_SINGLELINE too.
  const std::vector<Case> cases = {
      {"top left", "Hello", DT_TOP | DT_LEFT, 20, 0},
      {"centred", "Hello", DT_CENTER, 20, 1},
      {"right", "Hello", DT_RIGHT, 20, 2},
      {"vertically centred", "Hello", DT_VCENTER | DT_SINGLELINE, 20 + (100 - 20) / 2, 0},
      {"bottom", "Hello", DT_BOTTOM | DT_SINGLELINE, 120 - 20, 0},
      {"two lines at the bottom", "Hello\nWorld", DT_BOTTOM, 120 - 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout layout = LayOutText(atlas, lineHeight, ascent, c.text.data(), c.text.size(), rect, c.format);
    EXPECT_EQ(layout.Top, c.top);
    // The layout's own width is used, so this test checks placement only; LineBreaksAndWidths
    // checks the width itself.
    const LONG expectedPen = c.horizontal == 0   ? rect.left
                             : c.horizontal == 1 ? rect.left + (200 - layout.Width) / 2
                                                 : rect.right - layout.Width;
    // 'H' has its left side bearing; its quad starts just right of the pen.
    const AtlasGlyph& h = atlas.Glyph('H');
    ASSERT_FALSE(layout.Quads.empty());
    EXPECT_EQ(layout.Quads[0].Screen.left, expectedPen + h.Left);
    // The baseline lies one ascent below the top of the line, and a glyph's Top is its rise above
    // the baseline.
    EXPECT_EQ(layout.Quads[0].Screen.top, c.top + ascent - h.Top);
  }
}

TEST(TextLayout, LineBreaksAndWidths) {
  std::unique_ptr<FontFace> face = FontFace::Open("Arial", 20, 0, false);
  ASSERT_TRUE(face);
  GlyphAtlas atlas(*face);
  const RECT rect = {0, 0, 400, 400};
  const int lineHeight = face->LineHeight(), ascent = face->Ascent();
  auto layOut = [&](const std::string& text, DWORD format) {
    return LayOutText(atlas, lineHeight, ascent, text.data(), text.size(), rect, format);
  };
  const LONG helloWidth = layOut("Hello", 0).Width;
  // The width is the plain sum of the advances, with no kerning between letters.
  EXPECT_EQ(helloWidth, atlas.Glyph('H').Advance + atlas.Glyph('e').Advance + 2 * atlas.Glyph('l').Advance +
                            atlas.Glyph('o').Advance);

  struct Case {
    std::string text;
    DWORD format;
    LONG height;
    size_t quads;
  };
  // "\r\n" counts as one break and a lone "\r" as another. A trailing "\n" opens an empty last
  // line, so "Hello\rHello\n" is 3 * 20 = 60 high with 10 quads.
  const Case cases[] = {
      {"Hello", 0, 20, 5},
      {"Hello\nHello", 0, 40, 10},
      {"Hello\r\nHello", 0, 40, 10},
      {"Hello\rHello\n", 0, 60, 10},
      {"Hello\nHello", DT_SINGLELINE, 20, 10},
      {"He llo", 0, 20, 5}, // a space advances but draws nothing
  };
  for (const Case& c : cases) {
    const TextLayout layout = layOut(c.text, c.format);
    EXPECT_EQ(layout.Height, c.height) << c.text;
    EXPECT_EQ(layout.Quads.size(), c.quads) << c.text;
  }
  EXPECT_EQ(layOut("Hello\nHello", 0).Width, helloWidth);
  // In single-line mode the break character adds neither a quad nor any width.
  EXPECT_EQ(layOut("Hello\nHello", DT_SINGLELINE).Width, 2 * helloWidth);
  // The second line starts one line height lower at the same pen position.
  const TextLayout twoLines = layOut("H\nH", 0);
  ASSERT_EQ(twoLines.Quads.size(), 2u);
  EXPECT_EQ(twoLines.Quads[1].Screen.top - twoLines.Quads[0].Screen.top, lineHeight);
  EXPECT_EQ(twoLines.Quads[1].Screen.left, twoLines.Quads[0].Screen.left);
}

TEST(TextLayout, ClippingCutsQuadsToTheRectangleUnlessNoClip) {
  std::unique_ptr<FontFace> face = FontFace::Open("Arial", 40, 0, false);
  ASSERT_TRUE(face);
  GlyphAtlas atlas(*face);
  // This reference is held across the layouts below, which request no glyph other than 'W'.
  const AtlasGlyph& w = atlas.Glyph('W');
  // A rectangle that cuts through the middle of a single 'W' on both axes.
  const RECT rect = {0, 0, w.Left + (LONG)w.Width / 2, face->Ascent() - w.Top + (LONG)w.Height / 2};
  const TextLayout clipped = LayOutText(atlas, face->LineHeight(), face->Ascent(), "WW", 2, rect, 0);
  ASSERT_EQ(clipped.Quads.size(), 1u) << "the second W lies wholly outside";
  const TextQuad& quad = clipped.Quads[0];
  EXPECT_EQ(quad.Screen.right, rect.right);
  EXPECT_EQ(quad.Screen.bottom, rect.bottom);
  // Cutting the right and bottom only shortens the quad, so its atlas origin stays at the glyph's
  // corner.
  EXPECT_EQ(quad.U, w.X);
  EXPECT_EQ(quad.V, w.Y);

  // Right- and bottom-aligned in a rectangle smaller than the glyph: cut on the left and top, the atlas
  // position moving with the cut.
  const RECT small = {0, 0, w.Advance / 2, face->LineHeight() / 2};
  // Where the quad would start if it were not cut. With a line height of 40 the rectangle is 20
  // high, so the line's top lies at 20 - 40 = -20.
  const LONG left = small.right - w.Advance + w.Left, top = small.bottom - face->LineHeight() + face->Ascent() - w.Top;
  // Both must be negative, or nothing would be cut and the checks below would prove nothing.
  ASSERT_LT(left, 0);
  ASSERT_LT(top, 0);
  const TextLayout cut =
      LayOutText(atlas, face->LineHeight(), face->Ascent(), "W", 1, small, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  ASSERT_EQ(cut.Quads.size(), 1u);
  EXPECT_EQ(cut.Quads[0].Screen.left, 0);
  EXPECT_EQ(cut.Quads[0].Screen.top, 0);
  // Subtracting the negative start moves the atlas position inward by the part cut off: a start of
  // -10 gives X + 10.
  EXPECT_EQ(cut.Quads[0].U, w.X - left);
  EXPECT_EQ(cut.Quads[0].V, w.Y - top);

  // The same rectangle without clipping keeps both letters, the first at its full width.
  const TextLayout unclipped = LayOutText(atlas, face->LineHeight(), face->Ascent(), "WW", 2, rect, DT_NOCLIP);
  ASSERT_EQ(unclipped.Quads.size(), 2u);
  EXPECT_EQ(unclipped.Quads[0].Screen.right - unclipped.Quads[0].Screen.left, (LONG)w.Width);
}

}  // namespace
