/*
 * Turns a string into glyph quads in screen pixels. The text is first split into lines with
 * measured widths, since alignment needs the size of each line and of the whole block before a
 * glyph can be placed. A pen then walks each line, and glyphs are cut to the rectangle unless the
 * format says otherwise. Both passes take advances from the same atlas, so measured and drawn
 * widths agree.
 */
#include "platform/d3dx9/text_layout.h"

#include <algorithm>

#include "platform/d3dx9/d3dx9font.h"

namespace {

// Windows-1252 differs from Latin-1 in 0x80..0x9f; 0 marks the five unassigned bytes.
const uint16_t kCp1252High[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// The cast to BYTE matters where char is signed, as high bytes would otherwise be negative. Byte
// 0x80 gives 0x20ac, while the unassigned 0x81 stays 0x81.
uint32_t CodepointOf(char byte) {
  const BYTE b = (BYTE)byte;
  if (b >= 0x80 && b < 0xa0 && kCp1252High[b - 0x80] != 0) return kCp1252High[b - 0x80];
  return b;
}

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// Byte offsets into the text, with `end` exclusive and before the line break; `width` is the sum
// of the glyph advances.
struct Line {
  size_t begin, end;
  LONG width;
};

// Lines end at "\r\n", "\n" or "\r" unless the text is single-line, where those characters are skipped.
std::vector<Line> SplitLines(GlyphAtlas& atlas, const char* text, size_t length, bool singleLine) {
  std::vector<Line> lines;
  Line line{0, 0, 0};
  for (size_t i = 0; i < length; ++i) {
    if (!IsLineBreak(text[i])) {
      line.width += atlas.Glyph(CodepointOf(text[i])).Advance;
    } else if (!singleLine) {
      line.end = i;
      lines.push_back(line);
      // Taking "\r\n" as one break turns "a\r\nb" into the lines [0, 1) and [3, 4).
      if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
      line = {i + 1, i + 1, 0};
    }
  }
  // The last line is added even when empty, so empty text has one line and text ending in a break
  // has an extra one.
  line.end = length;
  lines.push_back(line);
  return lines;
}

// Centring wins if both flags are set. For 10 to 110 and size 40, centred starts at 40 and far at
// 70. A size larger than the space starts before `low` in both cases.
LONG AlignedStart(LONG low, LONG high, LONG size, DWORD format, DWORD center, DWORD far) {
  if (format & center) return low + (high - low - size) / 2;
  if (format & far) return high - size;
  return low;
}

// Cuts a glyph quad to the rectangle; false when nothing is left.
bool Clip(TextQuad* quad, const RECT& rect) {
  RECT& s = quad->Screen;
  // Whatever is cut from the left or top must also move the atlas origin: a quad at 5 in a
  // rectangle starting at 8 loses 3 columns, so U grows by 3. Cuts on the right and bottom need no
  // such shift.
  const LONG cutLeft = std::max<LONG>(0, rect.left - s.left);
  const LONG cutTop = std::max<LONG>(0, rect.top - s.top);
  s.left += cutLeft;
  s.top += cutTop;
  s.right = std::min(s.right, rect.right);
  s.bottom = std::min(s.bottom, rect.bottom);
  quad->U += cutLeft;
  quad->V += cutTop;
  return s.left < s.right && s.top < s.bottom;
}

} // namespace

TextLayout LayOutText(GlyphAtlas& atlas, int lineHeight, int ascent, const char* text, size_t length,
                      const RECT& rect, DWORD format) {
  TextLayout layout;
  const std::vector<Line> lines = SplitLines(atlas, text, length, (format & DT_SINGLELINE) != 0);
  for (const Line& line : lines) layout.Width = std::max(layout.Width, line.width);
  // Width and Height describe the text before clipping.
  layout.Height = (LONG)lines.size() * lineHeight;
  layout.Top = AlignedStart(rect.top, rect.bottom, layout.Height, format, DT_VCENTER, DT_BOTTOM);

  LONG baseline = layout.Top + ascent;
  for (const Line& line : lines) {
    LONG pen = AlignedStart(rect.left, rect.right, line.width, format, DT_CENTER, DT_RIGHT);
    for (size_t i = line.begin; i < line.end; ++i) {
      // Breaks turn up inside a line only in single-line text, where SplitLines gave them no width
      // either.
      if (IsLineBreak(text[i])) continue;
      const AtlasGlyph& glyph = atlas.Glyph(CodepointOf(text[i]));
      // A glyph without pixels makes no quad but still advances the pen.
      if (glyph.Width > 0) {
        const LONG left = pen + glyph.Left, top = baseline - glyph.Top;
        TextQuad quad{{left, top, left + (LONG)glyph.Width, top + (LONG)glyph.Height}, glyph.Page, glyph.X, glyph.Y};
        // With DT_NOCLIP, Clip is not called and the quad keeps its full size.
        if ((format & DT_NOCLIP) || Clip(&quad, rect)) layout.Quads.push_back(quad);
      }
      pen += glyph.Advance;
    }
    baseline += lineHeight;
  }
  return layout;
}
