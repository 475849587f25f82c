// Text drawn with ID3DXFont into a render target on a headless device, read back.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9font.h"
#include "platform/d3dx9/d3dx9errors.h"
#include "platform/d3dx9/font_face.h"
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// SetUp creates the render target with this size, and the pixel scans index it as y * kTargetWidth
// + x, so both must use the same numbers.
constexpr UINT kTargetWidth = 160, kTargetHeight = 80;

// Starts inside out (left 160, right 0), so the first inked pixel sets all four edges through min
// and max, and a picture without ink stays Empty. Right and bottom are exclusive: a lone pixel at
// (5, 7) gives 5, 7, 6, 8.
struct Bounds {
  LONG left = kTargetWidth, top = kTargetHeight, right = 0, bottom = 0; // of the pixels that are not 0
  bool Empty() const { return right <= left; }
  // An untouched Bounds passes this for a rectangle that lies within the target, so the tests
  // assert that there is ink before they ask where it is.
  bool Inside(const RECT& r) const { return left >= r.left && top >= r.top && right <= r.right && bottom <= r.bottom; }
};

Bounds InkBounds(const std::vector<DWORD>& pixels) {
  Bounds b;
  for (UINT y = 0; y < kTargetHeight; ++y) {
    for (UINT x = 0; x < kTargetWidth; ++x) {
      // Any set bit counts as ink, alpha included, which works because Draw clears the target to
      // zero in all four channels.
      if (pixels[y * kTargetWidth + x] == 0) continue;
      b.left = std::min<LONG>(b.left, x);
      b.top = std::min<LONG>(b.top, y);
      b.right = std::max<LONG>(b.right, x + 1);
      b.bottom = std::max<LONG>(b.bottom, y + 1);
    }
  }
  return b;
}

class FontTest : public DeviceTest {
 protected:
  void SetUp() override {
    // Has to run first, since the lines below need device_.
    DeviceTest::SetUp();
    target_ = MakeTarget(kTargetWidth, kTargetHeight);
    device_->SetRenderTarget(0, target_);
    D3DXFONT_DESCA desc{};
    // A positive height asks for the height of the whole line cell rather than of the letters,
    // hence the 24 per line in the expectations below.
    desc.Height = 24;
    desc.Quality = ANTIALIASED_QUALITY;
    std::snprintf(desc.FaceName, sizeof desc.FaceName, "Arial");
    ASSERT_EQ(D3DXCreateFontIndirect(device_, &desc, &font_), D3D_OK);
  }
  void TearDown() override {
    // font_ is still null when SetUp stopped before creating it. The font goes before the base
    // class tears down the device it was created on.
    if (font_) font_->Release();
    DeviceTest::TearDown();
  }

  // Clears the target to transparent black, draws, and reads the target back.
  std::vector<DWORD> Draw(const char* text, RECT rect, DWORD format, D3DCOLOR color, INT* result = nullptr) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    device_->BeginScene();
    // rect is Draw's own copy, so what DT_CALCRECT writes into it does not reach the caller; only
    // the height comes back, through result. With a null sprite the font does its own drawing.
    const INT height = font_->DrawTextA(nullptr, text, -1, &rect, format, color);
    device_->EndScene();
    if (result) *result = height;
    return ReadAll(target_);
  }

  IDirect3DSurface9* target_ = nullptr;
  ID3DXFont* font_ = nullptr;
};

TEST_F(FontTest, GlyphsAppearInsideTheTextRectangleOnly) {
  const RECT rect = {10, 8, 150, 70};
  RECT measured = rect;
  // DT_CALCRECT keeps the left and top edges and rewrites right and bottom to fit the text. It
  // works on a copy, so rect stays intact for the real draw.
  EXPECT_EQ(font_->DrawTextA(nullptr, "Hello", -1, &measured, DT_CALCRECT, 0xffffffff), 24);
  EXPECT_EQ(measured.left, rect.left);
  EXPECT_EQ(measured.top, rect.top);
  EXPECT_EQ(measured.bottom, rect.top + 24);
  EXPECT_GT(measured.right - measured.left, 40) << "five letters of 24-pixel Arial";
  EXPECT_LT(measured.right - measured.left, 70);

  INT height = 0;
  const std::vector<DWORD> pixels = Draw("Hello", rect, 0, 0xffffffff, &height);
  EXPECT_EQ(height, 24);
  const Bounds ink = InkBounds(pixels);
  ASSERT_FALSE(ink.Empty());
  // The glyphs stay in the measured box (a pixel of slack for overhangs), with the cap height of
  // 24-pixel Arial: about 17 of the 24 pixels.
  EXPECT_TRUE(ink.Inside({measured.left - 1, measured.top, measured.right + 1, measured.bottom}));
  EXPECT_GE(ink.bottom - ink.top, 15);
  // Format 0 means top and left, so the H starts at the left edge plus its small side bearing.
  EXPECT_LE(ink.left, rect.left + 3);
  // White at full coverage: the stems of H are solid.
  EXPECT_EQ(*std::max_element(pixels.begin(), pixels.end()), 0xffffffffu);
}

TEST_F(FontTest, EachPixelShowsTheGlyphCoverageOfItsTexel) {
  // White over black: red = coverage, texel for pixel, at the glyph's bearing from the pen and baseline.
  const std::vector<DWORD> pixels = Draw("R", {10, 10, 160, 80}, 0, 0xffffffff);
  // Same face name and height as the font from SetUp, rendered here without the device, which
  // gives the expected coverage byte for byte.
  std::unique_ptr<FontFace> face = FontFace::Open("Arial", 24, 0, false);
  ASSERT_TRUE(face);
  const GlyphBitmap glyph = face->Render('R');
  // Top counts upwards from the baseline, so it is subtracted from it. With an ascent of 19 and a
  // Top of 17, for example, the first glyph row would land at 10 + 19 - 17 = 12.
  const LONG left = 10 + glyph.Left, top = 10 + face->Ascent() - glyph.Top;
  for (UINT y = 0; y < kTargetHeight; ++y) {
    for (UINT x = 0; x < kTargetWidth; ++x) {
      // Signed, because pixels left of or above the glyph give negative offsets. Those expect
      // coverage 0, so stray ink anywhere on the target fails the test as well.
      const LONG gx = (LONG)x - left, gy = (LONG)y - top;
      const bool inGlyph = gx >= 0 && gy >= 0 && gx < (LONG)glyph.Width && gy < (LONG)glyph.Height;
      const DWORD coverage = inGlyph ? glyph.Coverage[gy * glyph.Width + gx] : 0;
      // ASSERT stops at the first wrong pixel; a shifted glyph would otherwise report a failure
      // for a large share of the 12800 pixels.
      ASSERT_EQ((pixels[y * kTargetWidth + x] >> 16) & 0xff, coverage) << "pixel " << x << "," << y;
    }
  }
}

TEST_F(FontTest, ColourAndAlphaBlendOverTheTarget) {
  const std::vector<DWORD> pixels = Draw("H", {0, 0, 160, 80}, 0, 0x80ff0000);
  // Full coverage blends with source alpha 128/255: red 255 x 0.502, alpha 0.502 x 0.502 (the alpha
  // channel blends like the colour ones).
  DWORD strongest = 0;
  for (DWORD pixel : pixels) {
    EXPECT_EQ(pixel & 0x0000ffff, 0u) << "no green or blue";
    // Antialiased edges have less red, so the reddest pixel is one that the glyph covers fully.
    if (((pixel >> 16) & 0xff) > ((strongest >> 16) & 0xff)) strongest = pixel;
  }
  // Alpha 0x40 is 128 x 128 / 255 = 64.25, and red 0x80 is 255 x 128 / 255 = 128.
  EXPECT_TRUE(ColorNear(strongest, 0x40800000, 1, true)) << std::hex << strongest;
}

TEST_F(FontTest, AlignmentFlagsPlaceTheText) {
  const RECT rect = {20, 10, 140, 70}; // 120 x 60
  RECT measured = rect;
  // The width is measured, not written down, because the centred and right-aligned boxes are
  // computed from it.
  font_->DrawTextA(nullptr, "Hi", -1, &measured, DT_CALCRECT, 0xffffffff);
  const LONG width = measured.right - measured.left;

  struct Case {
    std::string name;
    DWORD format;
    RECT box; // where the text's cell lies
    // What DrawTextA returns: the distance from the top of rect to the bottom of the text, which
    // equals the line height only for text at the top. Centred vertically, the cell starts at 10 +
    // (60 - 24) / 2 = 28 and ends at 52, so the result is 52 - 10 = 42.
    INT result;
  };
  // Vertical centring and bottom alignment are paired with DT_SINGLELINE, since the Windows text
  // flags define them for single lines only.
  const std::vector<Case> cases = {
      {"top left", DT_TOP | DT_LEFT, {20, 10, 20 + width, 34}, 24},
      {"centre", DT_CENTER, {20 + (120 - width) / 2, 10, 20 + (120 - width) / 2 + width, 34}, 24},
      {"right", DT_RIGHT, {140 - width, 10, 140, 34}, 24},
      {"vertical centre", DT_VCENTER | DT_SINGLELINE, {20, 28, 20 + width, 52}, 42},
      {"bottom right", DT_BOTTOM | DT_RIGHT | DT_SINGLELINE, {140 - width, 46, 140, 70}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    INT result = 0;
    const Bounds ink = InkBounds(Draw("Hi", rect, c.format, 0xffffffff, &result));
    ASSERT_FALSE(ink.Empty());
    EXPECT_TRUE(ink.Inside({c.box.left - 1, c.box.top, c.box.right + 1, c.box.bottom}))
        << ink.left << "," << ink.top << " " << ink.right << "," << ink.bottom;
    // Inside alone would accept ink anywhere in the cell; this and the next check pin it to the
    // left and lower edges. "Hi" has no descenders, so its ink ends on the baseline.
    EXPECT_LE(ink.left, c.box.left + 3);
    EXPECT_GE(ink.bottom, c.box.bottom - 6) << "the baseline sits in the lower part of the cell";
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(FontTest, LinesBreakUnlessSingleLine) {
  const RECT rect = {0, 0, 160, 80};
  INT height = 0;
  const Bounds twoLines = InkBounds(Draw("H\nH", rect, 0, 0xffffffff, &height));
  EXPECT_EQ(height, 48);
  // The ink runs from the top of the first H to the baseline of the second: one line of 24 plus a
  // cap height of about 17, well past 34.
  EXPECT_GT(twoLines.bottom - twoLines.top, 24 + 10);
  const Bounds oneLine = InkBounds(Draw("H\nH", rect, DT_SINGLELINE, 0xffffffff, &height));
  EXPECT_EQ(height, 24);
  EXPECT_LT(oneLine.bottom - oneLine.top, 24);
  // With DT_SINGLELINE the newline does not break the line, so the second H stands beside the
  // first and widens the ink.
  EXPECT_GT(oneLine.right - oneLine.left, twoLines.right - twoLines.left + 10);

  // A count stops the text early; -1 reads up to the NUL.
  RECT counted = rect, whole = rect;
  font_->DrawTextA(nullptr, "HelloWorld", 5, &counted, DT_CALCRECT, 0xffffffff);
  font_->DrawTextA(nullptr, "Hello", -1, &whole, DT_CALCRECT, 0xffffffff);
  EXPECT_EQ(counted.right, whole.right);
}

TEST_F(FontTest, TextIsClippedToTheRectangleUnlessNoClip) {
  // Cuts through the first H: its left stem and the crossbar (about 9 pixels above the baseline at 39).
  const RECT small = {30, 20, 38, 32};
  const Bounds clipped = InkBounds(Draw("HHH", small, 0, 0xffffffff));
  ASSERT_FALSE(clipped.Empty());
  EXPECT_TRUE(clipped.Inside(small));
  EXPECT_EQ(clipped.right, small.right) << "the cut runs through a glyph";
  // Without clipping the rectangle only gives the starting point: the later letters must run past
  // x = 58, and the stems reach down to the baseline, below the rectangle's bottom at 32.
  const Bounds unclipped = InkBounds(Draw("HHH", small, DT_NOCLIP, 0xffffffff));
  EXPECT_GT(unclipped.right, small.right + 20);
  EXPECT_GT(unclipped.bottom, small.bottom);
}

TEST_F(FontTest, CalcRectDrawsNothing) {
  INT height = 0;
  const std::vector<DWORD> pixels = Draw("Hello", {0, 0, 160, 80}, DT_CALCRECT, 0xffffffff, &height);
  EXPECT_EQ(height, 24);
  // Draw has just cleared the target, so any ink found here would come from the measuring call.
  EXPECT_TRUE(InkBounds(pixels).Empty());
}

TEST_F(FontTest, TheCallersStatesSurviveDrawText) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xff123456});
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);

  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } renderStates[] = {
      {D3DRS_ZENABLE, TRUE},           {D3DRS_ALPHABLENDENABLE, FALSE},      {D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ALPHATESTENABLE, FALSE},      {D3DRS_ALPHAREF, 77},
      {D3DRS_CULLMODE, D3DCULL_CW},    {D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_LIGHTING, TRUE},
      {D3DRS_FOGENABLE, TRUE},         {D3DRS_COLORWRITEENABLE, 0x7},       {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT},
  };
  // Several of these values would spoil text if left in force (blending off, wireframe fill, a
  // write mask without alpha), so drawing means overriding them and then putting them back.
  for (const auto& entry : renderStates) device_->SetRenderState(entry.state, entry.value);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  // Stage 1 is active too, so switching it off for single-textured text has to be undone.
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device_->SetTexture(0, texture);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  // A vertex of position and diffuse colour takes 12 + 4 = 16 bytes. The offset is not zero, so
  // restoring the buffer without its offset would show. Direct3D 9 itself resets stream 0 when
  // DrawPrimitiveUP is used.
  device_->SetStreamSource(0, buffer, 16, 16);

  Draw("Hello", {0, 0, 160, 80}, 0, 0xffffffff);

  for (const auto& entry : renderStates) {
    DWORD value = 0;
    device_->GetRenderState(entry.state, &value);
    EXPECT_EQ(value, entry.value) << "render state " << entry.state;
  }
  const struct {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
  } stageStates[] = {{0, D3DTSS_COLOROP, D3DTOP_ADD},
                     {0, D3DTSS_COLORARG1, D3DTA_TFACTOR},
                     {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
                     {1, D3DTSS_COLOROP, D3DTOP_MODULATE}};
  for (const auto& entry : stageStates) {
    DWORD value = 0;
    device_->GetTextureStageState(entry.stage, entry.type, &value);
    EXPECT_EQ(value, entry.value) << "stage " << entry.stage << " state " << entry.type;
  }
  DWORD value = 0;
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, (DWORD)D3DTEXF_LINEAR);
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, (DWORD)D3DTADDRESS_MIRROR);
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  // GetTexture adds a reference to what it returns; GetStreamSource below does the same.
  if (bound) bound->Release();
  device_->GetFVF(&value);
  EXPECT_EQ(value, (DWORD)(D3DFVF_XYZ | D3DFVF_DIFFUSE));
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT offset = 0, stride = 0;
  device_->GetStreamSource(0, &stream, &offset, &stride);
  EXPECT_EQ(stream, buffer);
  EXPECT_EQ(offset, 16u);
  EXPECT_EQ(stride, 16u);
  if (stream) stream->Release();

  // Unbound first, so the device no longer refers to the buffer when it is released.
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetTexture(0, nullptr);
  buffer->Release();
}

TEST_F(FontTest, BadArgumentsFailQuietly) {
  RECT rect = {0, 0, 160, 80};
  EXPECT_EQ(font_->DrawTextA(nullptr, nullptr, -1, &rect, 0, 0xffffffff), 0);
  EXPECT_EQ(font_->DrawTextA(nullptr, "Hello", -1, nullptr, 0, 0xffffffff), 0);
  EXPECT_EQ(font_->DrawTextA(nullptr, "", -1, &rect, 0, 0xffffffff), 0);

  D3DXFONT_DESCA desc{};
  std::snprintf(desc.FaceName, sizeof desc.FaceName, "Arial");
  // A junk value that is never dereferenced: it shows that a failed creation overwrites the
  // pointer with null. desc.Height is still 0 from the braces above.
  ID3DXFont* font = reinterpret_cast<ID3DXFont*>(1);
  EXPECT_EQ(D3DXCreateFontIndirect(device_, &desc, &font), D3DXERR_INVALIDDATA) << "height 0";
  EXPECT_EQ(font, nullptr);
  EXPECT_EQ(D3DXCreateFontIndirect(nullptr, &desc, &font), D3DERR_INVALIDCALL);

  D3DXFONT_DESCA stored{};
  ASSERT_EQ(font_->GetDescA(&stored), D3D_OK);
  EXPECT_EQ(stored.Height, 24);
  EXPECT_STREQ(stored.FaceName, "Arial");
}

}  // namespace

// Glyphs met in a later call join the atlas after it was first uploaded; they must reach the texture too.
TEST_F(FontTest, GlyphsAddedAfterTheFirstDrawAppear) {
  // All three draws share one font_, so its atlas persists between them. The last one returns to
  // "a" to show that adding "b" did not lose the earlier glyph.
  ASSERT_FALSE(InkBounds(Draw("a", {10, 10, 160, 80}, 0, 0xffffffff)).Empty());
  ASSERT_FALSE(InkBounds(Draw("b", {10, 10, 160, 80}, 0, 0xffffffff)).Empty()) << "a glyph new to the second call";
  ASSERT_FALSE(InkBounds(Draw("a", {10, 10, 160, 80}, 0, 0xffffffff)).Empty());
}
