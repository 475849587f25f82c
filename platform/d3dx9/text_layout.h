#pragma once
// Where DrawText puts each glyph: lines, alignment in the rectangle and clipping, as the DT_ flags ask.
#include <vector>

#include "platform/d3dx9/glyph_atlas.h"

struct TextQuad {
  RECT Screen;     // target pixels covered, right and bottom exclusive
  UINT Page, U, V; // the atlas texel drawn at Screen's top-left corner
};

struct TextLayout {
  LONG Top = 0;    // of the first line, after vertical alignment
  LONG Width = 0;  // of the widest line
  LONG Height = 0; // of all lines
  std::vector<TextQuad> Quads;
};

// text holds length bytes of Windows-1252.
TextLayout LayOutText(GlyphAtlas& atlas, int lineHeight, int ascent, const char* text, size_t length,
                      const RECT& rect, DWORD format);
