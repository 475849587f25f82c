// Surface operations: locking, Clear and ColorFill clipping, StretchRect, GetRenderTargetData, UpdateSurface,
// render targets and depth surfaces.
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Adds system-memory surfaces and a way to fill them to the device fixture. Such surfaces serve
// both as the source of UpdateSurface and as the destination of GetRenderTargetData in the tests
// below.
class Surfaces : public DeviceTest {
 protected:
  // The reference goes into owned_, so the tests use the surface without releasing it. Objects
  // that a test creates directly on the device are released by that test.
  IDirect3DSurface9* SystemCopy(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM, &surface, nullptr), D3D_OK);
    owned_.push_back(surface);
    return surface;
  }
  // Expects Width * Height pixels in row order and a format of 4 bytes per pixel. Rows are copied
  // one at a time because Pitch may be larger than the row itself. A failed lock ends this
  // function but not the test that called it.
  void Fill(IDirect3DSurface9* surface, const std::vector<DWORD>& pixels) {
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y) {
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * desc.Width], desc.Width * 4);
    }
    surface->UnlockRect();
  }
};

} // namespace

TEST_F(Surfaces, LockRectGivesPitchAndDirect3DByteOrder) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(3, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Three texels of 4 bytes, with no padding at the end of the row.
  EXPECT_EQ(locked.Pitch, 12);
  BYTE* bytes = static_cast<BYTE*>(locked.pBits);
  bytes[0] = 0x33; // B
  bytes[1] = 0x22; // G
  bytes[2] = 0x11; // R
  bytes[3] = 0xFF; // A
  D3DLOCKED_RECT again;
  // The refused second lock must leave the first one in force: the next unlock succeeds, and the
  // one after it finds nothing locked.
  EXPECT_EQ(texture->LockRect(0, &again, nullptr, 0), D3DERR_INVALIDCALL) << "locking a locked level";
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  // The right edge 4 lies beyond the width of 3. The texture was created with a single level, so
  // level 1 does not exist either.
  RECT outside{2, 0, 4, 1};
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "no such level";
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The half-pixel shift lines texel centres up with pixel centres, so pixel (0, 0) shows texel
  // (0, 0) alone. Bytes 33 22 11 FF read as a little-endian DWORD give 0xFF112233.
  DrawScreenQuad(-0.5f, -0.5f, 2.5f, 1.5f, 0xFFFFFFFF);
  EXPECT_EQ(ReadPixel(0, 0), 0xFF112233u);
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// Short fields widen so that their largest value becomes FF: the 5 red bits of 0xF800 give 0xFF,
// and the alpha digit 8 of 0x8F00 gives 0x88. D3DFMT_R5G6B5 has no alpha and reads opaque, while
// the alpha bit of D3DFMT_A1R5G5B5 gives 0 or FF.
TEST_F(Surfaces, SixteenBitFormatsRoundTripThroughSampling) {
  struct Case {
    D3DFORMAT Format;
    WORD Texel;
    DWORD Expected;
  } cases[] = {{D3DFMT_R5G6B5, 0xF800, 0xFFFF0000}, {D3DFMT_R5G6B5, 0x07E0, 0xFF00FF00},
               {D3DFMT_A1R5G5B5, 0x801F, 0xFF0000FF}, {D3DFMT_A1R5G5B5, 0x001F, 0x000000FF},
               {D3DFMT_A4R4G4B4, 0xF0F0, 0xFF00FF00}, {D3DFMT_A4R4G4B4, 0x8F00, 0x88FF0000}};
  IDirect3DSurface9* target = MakeTarget(1, 1);
  device_->SetRenderTarget(0, target);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  for (const Case& c : cases) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, c.Format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    // One 16-bit texel, and the row is not rounded up to 4 bytes.
    EXPECT_EQ(locked.Pitch, 2);
    *static_cast<WORD*>(locked.pBits) = c.Texel;
    texture->UnlockRect(0);
    device_->SetTexture(0, texture);
    DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(ReadAll(target)[0], c.Expected) << "format " << c.Format << " texel " << std::hex << c.Texel;
    device_->SetTexture(0, nullptr);
    texture->Release();
  }
}

TEST_F(Surfaces, ClearIsClippedToViewportRectsAndScissor) {
  IDirect3DSurface9* target = MakeTarget(16, 16);
  device_->SetRenderTarget(0, target);
  // Counts the pixels that are not zero, alpha included, so opaque black counts as lit.
  auto lit = [&](const std::vector<DWORD>& pixels) {
    int count = 0;
    for (DWORD p : pixels) count += p != 0;
    return count;
  };
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  // Covers x and y from 4 to 11, so a clear without rectangles touches 8 x 8 = 64 pixels, and row
  // 3 just above stays as it was.
  D3DVIEWPORT9 vp{4, 4, 8, 8, 0.0f, 1.0f};
  device_->SetViewport(&vp);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  std::vector<DWORD> pixels = ReadAll(target);
  EXPECT_EQ(lit(pixels), 64);
  EXPECT_EQ(pixels[4 * 16 + 4], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[3 * 16 + 4], 0u);

  D3DRECT rect{0, 0, 6, 6}; // overlaps the viewport in 2 x 2 pixels
  // This clear is limited to the viewport too, but the lit pixels all lie inside it, so the target
  // is empty again.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  EXPECT_EQ(lit(ReadAll(target)), 0);
  device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  EXPECT_EQ(lit(ReadAll(target)), 4);
  // The colour is opaque black, which lit counts. Treating the call as a clear of the whole
  // viewport would therefore give 64 and not 4.
  device_->Clear(0, &rect, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  EXPECT_EQ(lit(ReadAll(target)), 4) << "Count 0 with rects clears nothing";

  // Has to come before the scissor test is enabled, or pixels outside the scissor would keep their
  // old colour and spoil the count.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  RECT scissor{10, 10, 16, 16};
  device_->SetScissorRect(&scissor);
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  EXPECT_EQ(lit(ReadAll(target)), 4) << "viewport 4..11 meets scissor 10..15 in 2 x 2";
}

// A clear must name a buffer that is there: without a depth surface the depth clear fails, and
// D3DFMT_D16 offers depth but no stencil bits.
TEST_F(Surfaces, ClearOfMissingDepthOrStencilIsRefused) {
  device_->SetDepthStencilSurface(nullptr);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  IDirect3DSurface9* depth16 = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(64, 64, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &depth16, nullptr),
            D3D_OK);
  device_->SetDepthStencilSurface(depth16);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  device_->SetDepthStencilSurface(nullptr);
  depth16->Release();
}

// Direct3D lets the depth surface be larger than the colour target, and the viewport follows the
// target. The first and last pixels, (0, 0) and (127, 63), show that the picture fills the target
// and is not displaced by the difference in height.
TEST_F(Surfaces, RenderTargetSmallerThanItsDepthSurfaceDraws) {
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(1024, 1024, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth,
                                               nullptr),
            D3D_OK);
  IDirect3DSurface9* target = MakeTarget(128, 64);
  device_->SetRenderTarget(0, target);
  device_->SetDepthStencilSurface(depth);
  D3DVIEWPORT9 vp;
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 128u);
  EXPECT_EQ(vp.Height, 64u);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  DrawScreenQuad(-0.5f, -0.5f, 127.5f, 63.5f, 0xFF00FF00, 0, 0.5f);
  std::vector<DWORD> pixels = ReadAll(target);
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  EXPECT_EQ(pixels.back(), 0xFF00FF00u);
  // Render target 0 cannot be set to null, so the back buffer takes its place. GetBackBuffer adds
  // a reference, which is released below once the device has the surface bound.
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device_->SetRenderTarget(0, back);
  device_->SetDepthStencilSurface(nullptr);
  back->Release();
  depth->Release();
}

TEST_F(Surfaces, ColorFillIgnoresStatesAndChecksItsSurface) {
  IDirect3DSurface9* target = MakeTarget(8, 8);
  device_->SetRenderTarget(0, target);
  // A 2 x 2 viewport and a colour write mask of 0 would stop a fill that went through the ordinary
  // drawing states. The rectangle starts at (4, 4), outside that viewport.
  D3DVIEWPORT9 vp{0, 0, 2, 2, 0.0f, 1.0f};
  device_->SetViewport(&vp);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  RECT rect{4, 4, 8, 8};
  device_->ColorFill(target, nullptr, 0xFF000000);
  EXPECT_EQ(device_->ColorFill(target, &rect, 0xFFABCDEF), D3D_OK);
  std::vector<DWORD> pixels = ReadAll(target);
  EXPECT_EQ(pixels[4 * 8 + 4], 0xFFABCDEFu);
  EXPECT_EQ(pixels[7 * 8 + 7], 0xFFABCDEFu);
  // Pixel (4, 3), one row above the rectangle, keeps the black of the first fill.
  EXPECT_EQ(pixels[3 * 8 + 4], 0xFF000000u);

  IDirect3DTexture9* plainTexture = nullptr;
  // Created without D3DUSAGE_RENDERTARGET, which is why its level cannot be filled although it is
  // in the default pool.
  device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plainTexture, nullptr);
  IDirect3DSurface9* plainLevel = nullptr;
  plainTexture->GetSurfaceLevel(0, &plainLevel);
  IDirect3DSurface9* depth = nullptr;
  device_->GetDepthStencilSurface(&depth);
  // The right edge is one past the 8 pixels of the target. Such a rectangle is refused, not
  // clipped.
  RECT outside{4, 4, 9, 8};
  struct Case {
    const char* Name;
    IDirect3DSurface9* Surface;
    const RECT* Rect;
  } refused[] = {{"null surface", nullptr, nullptr},
                 {"system memory", SystemCopy(8, 8), nullptr},
                 {"level of a plain texture", plainLevel, nullptr},
                 {"depth surface", depth, nullptr},
                 {"rectangle outside", target, &outside}};
  for (const Case& c : refused) EXPECT_EQ(device_->ColorFill(c.Surface, c.Rect, 0), D3DERR_INVALIDCALL) << c.Name;
  depth->Release();
  plainLevel->Release();
  plainTexture->Release();
}

TEST_F(Surfaces, StretchRectCopiesScalesAndFilters) {
  // UpdateSurface goes from system memory to the default pool, so the black and the white texel
  // are written to a system surface first and then copied to the target.
  IDirect3DSurface9* source = MakeTarget(2, 1);
  IDirect3DSurface9* upload = SystemCopy(2, 1);
  Fill(upload, {0xFF000000, 0xFFFFFFFF});
  ASSERT_EQ(device_->UpdateSurface(upload, nullptr, source, nullptr), D3D_OK);
  IDirect3DSurface9* dest = MakeTarget(8, 2);
  // For the linear row, destination x = 3 has its centre at 3.5 / 4 = 0.875 in the source, 0.375
  // past the first texel centre at 0.5, so it gets 0.375 * 255, about 96. Centres before 0.5 or
  // after 1.5 take the edge texel, which keeps both ends at 0 and 255.
  struct Case {
    const char* Name;
    D3DTEXTUREFILTERTYPE Filter;
    std::vector<DWORD> Row; // first row of the destination
  } cases[] = {
      {"point", D3DTEXF_POINT, {0, 0, 0, 0, 255, 255, 255, 255}},
      {"none acts as point", D3DTEXF_NONE, {0, 0, 0, 0, 255, 255, 255, 255}},
      // Destination centres map to source x = 0.125 .. 1.875: linear weights ramp between the texel centres.
      {"linear", D3DTEXF_LINEAR, {0, 0, 32, 96, 159, 223, 255, 255}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, c.Filter), D3D_OK) << c.Name;
    std::vector<DWORD> pixels = ReadAll(dest);
    for (int x = 0; x < 8; ++x) {
      // The colours are grey, so the blue byte stands for all three channels. The tolerance of 2
      // leaves room for the precision of the filter.
      EXPECT_NEAR(static_cast<int>(pixels[x] & 0xFF), static_cast<int>(c.Row[x]), 2) << c.Name << " x " << x;
    }
  }
  // A sub-rectangle onto a sub-rectangle, without scaling.
  device_->ColorFill(dest, nullptr, 0xFF0000FF);
  // Takes the white texel to pixel (6, 1), index 8 + 6. The neighbours to the left and above must
  // keep the blue fill.
  RECT from{1, 0, 2, 1}, to{6, 1, 7, 2};
  ASSERT_EQ(device_->StretchRect(source, &from, dest, &to, D3DTEXF_POINT), D3D_OK);
  std::vector<DWORD> pixels = ReadAll(dest);
  EXPECT_EQ(pixels[8 + 6], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[8 + 5], 0xFF0000FFu);
  EXPECT_EQ(pixels[6], 0xFF0000FFu);

  // The refusals below cover a mirrored rectangle, a filter other than none, point or linear, a
  // copy of a surface onto itself and a source in system memory.
  RECT flipped{2, 0, 0, 1};
  EXPECT_EQ(device_->StretchRect(source, &flipped, dest, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_ANISOTROPIC), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(source, nullptr, source, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(upload, nullptr, dest, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
}

// Size, format and pool must all agree. D3DFMT_X8R8G8B8 has the same 32 bits per pixel as the
// target and is still refused, and a second render target is no system surface.
TEST_F(Surfaces, GetRenderTargetDataNeedsAMatchingSystemSurface) {
  IDirect3DSurface9* target = MakeTarget(4, 4);
  EXPECT_EQ(device_->GetRenderTargetData(target, SystemCopy(4, 4)), D3D_OK);
  EXPECT_EQ(device_->GetRenderTargetData(target, SystemCopy(8, 4)), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderTargetData(target, SystemCopy(4, 4, D3DFMT_X8R8G8B8)), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderTargetData(target, MakeTarget(4, 4)), D3DERR_INVALIDCALL);
}

TEST_F(Surfaces, GetRenderTargetDataKeepsThePixelsOfItsCallWhateverIsDrawnBeforeTheyAreRead) {
  // The copy is collected lazily, at the first use of the system surface: what is drawn after the call must not
  // reach it, every way of reading it sees the same pixels, and a second read-back replaces the first.
  IDirect3DSurface9* target = MakeTarget(4, 2);
  IDirect3DSurface9* first = SystemCopy(4, 2);
  IDirect3DSurface9* second = SystemCopy(4, 2);
  device_->ColorFill(target, nullptr, 0xFF102030);
  ASSERT_EQ(device_->GetRenderTargetData(target, first), D3D_OK);
  // A new colour follows each read-back, so a copy taken late would show the wrong one: 0x102030
  // belongs to first, 0x405060 to second and 0x708090 to neither yet.
  device_->ColorFill(target, nullptr, 0xFF405060);
  ASSERT_EQ(device_->GetRenderTargetData(target, second), D3D_OK);
  device_->ColorFill(target, nullptr, 0xFF708090);

  // Reaches the first copy without locking it, by using it as the source of an upload. The lock of
  // the second one covers the other way in.
  IDirect3DSurface9* upload = MakeTarget(4, 2);
  ASSERT_EQ(device_->UpdateSurface(first, nullptr, upload, nullptr), D3D_OK) << "an upload from the copy";
  EXPECT_EQ(ReadAll(upload), std::vector<DWORD>(8, 0xFF102030u));
  D3DLOCKED_RECT locked;
  ASSERT_EQ(second->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK) << "a lock of the copy";
  EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[3], 0xFF405060u);
  second->UnlockRect();

  ASSERT_EQ(device_->GetRenderTargetData(target, second), D3D_OK);
  ASSERT_EQ(second->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[3], 0xFF708090u);
  second->UnlockRect();
}

TEST_F(Surfaces, UpdateSurfaceCopiesARectangleToAPoint) {
  IDirect3DSurface9* source = SystemCopy(2, 2);
  Fill(source, {0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444});
  IDirect3DSurface9* dest = MakeTarget(4, 4);
  device_->ColorFill(dest, nullptr, 0);
  // One pixel, the lower right of the source, goes to x = 3, the last column. Starting at x = 4
  // would leave the 4-pixel-wide destination, and the final call is refused because its direction
  // is reversed.
  RECT rect{1, 1, 2, 2};
  POINT at{3, 0};
  ASSERT_EQ(device_->UpdateSurface(source, &rect, dest, &at), D3D_OK);
  std::vector<DWORD> pixels = ReadAll(dest);
  EXPECT_EQ(pixels[3], 0xFF444444u);
  EXPECT_EQ(pixels[2], 0u);
  POINT tooFar{4, 0};
  EXPECT_EQ(device_->UpdateSurface(source, &rect, dest, &tooFar), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateSurface(dest, nullptr, source, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(Surfaces, CubeFacesHaveTheirOwnLevels) {
  IDirect3DCubeTexture9* cube = nullptr;
  // Asking for 0 levels gives the full chain of 4, 2 and 1 texels, so there are 3 levels and level
  // 2 is 1 texel wide.
  ASSERT_EQ(device_->CreateCubeTexture(4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  EXPECT_EQ(cube->GetLevelCount(), 3u);
  IDirect3DSurface9* face = nullptr;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 2, &face), D3D_OK);
  D3DSURFACE_DESC desc;
  face->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 1u);
  face->Release();
  // The six faces are numbered 0 to 5, so 6 is the first number that names none.
  EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, &face), D3DERR_INVALIDCALL);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 16);
  EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 0), D3D_OK);
  // A count of 0 shows that neither the face surface released above nor the lock left a reference
  // behind.
  EXPECT_EQ(cube->Release(), 0u);
}

namespace {

// The first DXT1 block's two end colours and its texel indices, as a lock reads them.
struct Dxt1Block {
  // Two 16-bit colours and 32 bits of indices, 2 for each of 16 texels, make the 8 bytes of a
  // block. The copies below depend on this layout.
  WORD Color0, Color1;
  DWORD Indices;
};

// Pitch is the distance between rows of blocks, not rows of pixels. In an 8 x 8 surface, block (1,
// 1) covers pixels 4 to 7 both ways and starts at one pitch plus 8 bytes. The caller must hold the
// lock.
Dxt1Block BlockAt(const D3DLOCKED_RECT& locked, UINT blockX, UINT blockY) {
  Dxt1Block block;
  std::memcpy(&block, static_cast<const BYTE*>(locked.pBits) + blockY * locked.Pitch + blockX * 8, 8);
  return block;
}

} // namespace

// DXT1 surfaces are filled in whole 4 x 4 blocks of the colour; rectangles off the blocks are refused.
TEST_F(Surfaces, ColorFillOfDxt1WritesWholeBlocks) {
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_DXT1, D3DPOOL_DEFAULT, &surface, nullptr), D3D_OK);
  EXPECT_EQ(device_->ColorFill(surface, nullptr, 0xFFFF0000), D3D_OK);
  const RECT corner{4, 4, 8, 8};
  EXPECT_EQ(device_->ColorFill(surface, &corner, 0xFF0000FF), D3D_OK);
  // Each rectangle is off the grid at one edge: left at 2, right at 6 and top at 1. Together they
  // reach blocks (0, 0) and (1, 0), which are checked below, so a refused fill that still wrote
  // its green would be noticed.
  const RECT offBlocks[] = {{2, 0, 8, 4}, {0, 0, 6, 4}, {0, 1, 4, 4}};
  for (const RECT& rect : offBlocks) {
    EXPECT_EQ(device_->ColorFill(surface, &rect, 0xFF00FF00), D3DERR_INVALIDCALL)
        << rect.left << "," << rect.top << " - " << rect.right << "," << rect.bottom;
  }
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const Dxt1Block red = BlockAt(locked, 0, 0), blue = BlockAt(locked, 1, 1), stillRed = BlockAt(locked, 1, 0);
  surface->UnlockRect();
  // Pure red in 5-6-5 bits is 0xF800 and pure blue is 0x001F.
  EXPECT_EQ(red.Color0, 0xF800);
  EXPECT_EQ(red.Color1, 0xF800);
  EXPECT_EQ(red.Indices, 0u) << "every texel on the first colour";
  EXPECT_EQ(blue.Color0, 0x001F);
  EXPECT_EQ(stillRed.Color0, 0xF800) << "outside the rectangle";
  surface->Release();
}

// UpdateSurface copies DXT levels in blocks: a block-aligned rectangle to a block-aligned point; anything else
// is refused.
TEST_F(Surfaces, UpdateSurfaceOfDxt1CopiesBlockAlignedRectangles) {
  IDirect3DSurface9 *source = nullptr, *dest = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_DXT1, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_DXT1, D3DPOOL_DEFAULT, &dest, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
  for (UINT by = 0; by < 2; ++by) {
    for (UINT bx = 0; bx < 2; ++bx) {
      // Gives the four blocks 0x1000, 0x2000, 0x3000 and 0x4000 in row order, so the colour alone
      // tells which source block arrived.
      const WORD colour = static_cast<WORD>(0x1000 * (1 + bx + 2 * by));
      const Dxt1Block block{colour, colour, 0};
      std::memcpy(static_cast<BYTE*>(locked.pBits) + by * locked.Pitch + bx * 8, &block, 8);
    }
  }
  source->UnlockRect();
  // Black makes the colours of the destination's blocks 0, so a block that the copy did not reach
  // can be recognised.
  device_->ColorFill(dest, nullptr, 0xFF000000);
  const RECT lowerRight{4, 4, 8, 8};
  const POINT upperLeft{0, 0};
  EXPECT_EQ(device_->UpdateSurface(source, &lowerRight, dest, &upperLeft), D3D_OK);
  const RECT offBlocks{2, 2, 6, 6};
  const POINT offPoint{2, 0};
  // One call has a rectangle off the block grid, the other a destination point off it. Neither may
  // write, which the check of block (1, 0) also confirms.
  EXPECT_EQ(device_->UpdateSurface(source, &offBlocks, dest, &upperLeft), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateSurface(source, &lowerRight, dest, &offPoint), D3DERR_INVALIDCALL);
  ASSERT_EQ(dest->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(BlockAt(locked, 0, 0).Color0, 0x4000) << "the source's lower right block";
  EXPECT_EQ(BlockAt(locked, 1, 0).Color0, 0x0000) << "untouched";
  dest->UnlockRect();
  source->Release();
  dest->Release();
}

// Depth surfaces are copied whole; rectangles naming the whole surfaces are accepted, smaller ones are not.
TEST_F(Surfaces, StretchRectOfDepthTakesWholeSurfaceRectangles) {
  IDirect3DSurface9 *source = nullptr, *dest = nullptr;
  // The FALSE before the surface pointer turns discarding off, so the contents are to be kept when
  // another depth surface is bound.
  ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &source, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &dest, nullptr),
            D3D_OK);
  // A null rectangle and one spanning 16 x 16 mean the same. The part-to-part copy involves no
  // scaling and is still refused, so it is the size of the rectangle that counts.
  const RECT whole{0, 0, 16, 16}, part{0, 0, 8, 8};
  EXPECT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_NONE), D3D_OK);
  EXPECT_EQ(device_->StretchRect(source, &whole, dest, &whole, D3DTEXF_NONE), D3D_OK);
  EXPECT_EQ(device_->StretchRect(source, &part, dest, &part, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(source, &whole, dest, &part, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  source->Release();
  dest->Release();
}
