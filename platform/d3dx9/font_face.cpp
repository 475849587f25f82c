#include "platform/d3dx9/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>

struct FontFace::FreeType {
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  ~FreeType() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// Glyph sizes beyond this would make single glyph bitmaps of many megabytes.
constexpr int kMaxPixelHeight = 1024;

struct FontMatch {
  std::string file;
  int index = 0;
  std::string family;
};

// Asks fontconfig for the installed face closest to the description; its metric aliases map the Windows
// core fonts to compatible faces ("Arial" to "Liberation Sans").
bool MatchFont(const char* family, UINT weight, bool italic, FontMatch* match) {
  if (!FcInit()) return false;
  // fontconfig keeps its configuration and font cache until FcFini; released at exit, so that leak checks see
  // only what is really lost.
  static const struct FontconfigAtExit {
    ~FontconfigAtExit() { FcFini(); }
  } fontconfigAtExit;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight == 0 ? 400 : (int)weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;

  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    match->file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &match->index);
    if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch) {
      match->family = reinterpret_cast<const char*>(name);
    }
  }
  FcPatternDestroy(found);
  return ok;
}

// The Windows ascent and descent in font units: what GDI measures a character cell with.
void CellMetrics(FT_Face face, int* ascent, int* descent) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xffff && os2->usWinAscent + os2->usWinDescent > 0) {
    *ascent = os2->usWinAscent;
    *descent = os2->usWinDescent;
  } else {
    *ascent = face->ascender;
    *descent = -face->descender;
  }
}

} // namespace

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const char* family, int height, UINT weight, bool italic) {
  if (!family || height == 0 || std::abs(height) > kMaxPixelHeight) return nullptr;
  FontMatch match;
  if (!MatchFont(family, weight, italic, &match)) return nullptr;

  std::unique_ptr<FontFace> font(new FontFace);
  font->Library = std::make_unique<FreeType>();
  FreeType& ft = *font->Library;
  if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, match.file.c_str(), match.index, &ft.face) != 0 ||
      !FT_IS_SCALABLE(ft.face)) {
    return nullptr;
  }
  int ascent = 0, descent = 0;
  CellMetrics(ft.face, &ascent, &descent);
  if (ascent + descent <= 0) return nullptr;

  // A positive height is the cell; the em is the part of it the font's units give.
  const double unitsPerEm = ft.face->units_per_EM;
  const double emPixels = height > 0 ? height * unitsPerEm / (ascent + descent) : -height;
  if (FT_Set_Char_Size(ft.face, 0, (FT_F26Dot6)std::lround(emPixels * 64), 72, 72) != 0) return nullptr;
  if (height > 0) {
    font->AscentPixels = (int)std::lround((double)height * ascent / (ascent + descent));
    font->LineHeightPixels = height;
  } else {
    font->AscentPixels = (int)std::lround(ascent * emPixels / unitsPerEm);
    font->LineHeightPixels = font->AscentPixels + (int)std::lround(descent * emPixels / unitsPerEm);
  }
  font->Family = match.family;
  return font;
}

GlyphBitmap FontFace::Render(uint32_t codepoint) {
  GlyphBitmap glyph;
  FT_Face face = Library->face;
  if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) != 0) return glyph;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Advance = (int)((slot->advance.x + 32) >> 6);
  glyph.Width = bitmap.width;
  glyph.Height = bitmap.rows;
  glyph.Coverage.resize((size_t)glyph.Width * glyph.Height);
  for (UINT y = 0; y < glyph.Height; ++y) {
    const unsigned char* row = bitmap.buffer + (ptrdiff_t)y * bitmap.pitch;
    for (UINT x = 0; x < glyph.Width; ++x) {
      const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
      glyph.Coverage[(size_t)y * glyph.Width + x] = mono ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x];
    }
  }
  return glyph;
}
