// Vertex and index buffers, declarations and the draw calls that read them.
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Draws small shapes from vertex and index data and checks the pixels read back, along with the
// result codes of calls that must be refused. A typical test fills a buffer through the fixture,
// binds it to a stream, draws and samples points inside and outside the expected shape. The quads
// use pre-transformed vertices, so a pixel column maps straight back to the vertices that produced
// it. Buffers made by the fixture's helper stay alive until tear-down, which unbinds them before
// releasing them; objects a test creates directly are released by that test.
class Geometry : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DrawFlat();
  }

  // Returns a borrowed pointer: buffers_ keeps the reference and TearDown releases it, so callers
  // must not. The data is copied in before the return, which lets tests pass local arrays.
  IDirect3DVertexBuffer9* Buffer(const void* data, UINT bytes, DWORD usage = D3DUSAGE_WRITEONLY,
                                 D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, usage, 0, pool, &buffer, nullptr), D3D_OK);
    void* target = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    EXPECT_EQ(buffer->Lock(0, 0, &target, 0), D3D_OK);
    std::memcpy(target, data, bytes);
    buffer->Unlock();
    buffers_.push_back(buffer);
    return buffer;
  }

  // Unbinding comes first so that the device drops its own references to the streams and indices.
  // The base tear-down comes last because these calls still need device_.
  void TearDown() override {
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetStreamSource(1, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    for (IDirect3DVertexBuffer9* b : buffers_) b->Release();
    DeviceTest::TearDown();
  }

  // A quad over the given pixel columns, full height: 4 vertices for a strip.
  static void Quad(ScreenVertex* out, float x0, float x1, D3DCOLOR color) {
    // D3D9 puts pixel centres at whole coordinates, so edges at halves cover whole pixels: x from
    // -0.5 to 99.5 lights columns 0 to 99, and y from -0.5 to 479.5 lights rows 0 to 479. The
    // order top left, top right, bottom left, bottom right makes a strip of triangles 0-1-2 and
    // 1-2-3.
    out[0] = {x0, -0.5f, 0, 1, color, 0, 0, 0, 0, 0};
    out[1] = {x1, -0.5f, 0, 1, color, 0, 0, 0, 0, 0};
    out[2] = {x0, 479.5f, 0, 1, color, 0, 0, 0, 0, 0};
    out[3] = {x1, 479.5f, 0, 1, color, 0, 0, 0, 0, 0};
  }

  // Holds one reference for each call to Buffer, until TearDown.
  std::vector<IDirect3DVertexBuffer9*> buffers_;
};

} // namespace

// The buffer holds a red quad in vertices 0 to 3 and a green one in 4 to 7. Starting at vertex 4
// must draw the green quad alone, leaving column 50 black.
TEST_F(Geometry, DrawPrimitiveStartsAtStartVertex) {
  ScreenVertex vertices[8];
  Quad(vertices, -0.5f, 99.5f, 0xFFFF0000);
  Quad(vertices + 4, 99.5f, 199.5f, 0xFF00FF00);
  device_->SetFVF(kScreenFVF);
  device_->SetStreamSource(0, Buffer(vertices, sizeof(vertices)), 0, sizeof(ScreenVertex));
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
  EXPECT_EQ(ReadPixel(50, 240) & 0xFFFFFF, 0u);
  EXPECT_EQ(ReadPixel(150, 240) & 0xFFFFFF, 0x00FF00u);
  // Two strip triangles need four vertices, here 6 to 9, but the buffer ends at vertex 7.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 6, 2), D3DERR_INVALIDCALL) << "past the buffer's end";
}

TEST_F(Geometry, IndexedDrawAddsBaseVertexIndex) {
  ScreenVertex vertices[8];
  Quad(vertices, -0.5f, 99.5f, 0xFFFF0000);
  Quad(vertices + 4, 99.5f, 199.5f, 0xFF0000FF);
  device_->SetFVF(kScreenFVF);
  device_->SetStreamSource(0, Buffer(vertices, sizeof(vertices)), 0, sizeof(ScreenVertex));
  // The two leading 9s are skipped by a start index of 2. If they were read, adding the base of 4
  // would give vertex 13, outside the eight in the buffer.
  const WORD indices[] = {9, 9, 0, 1, 2, 1, 3, 2};
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(sizeof(indices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                       nullptr),
            D3D_OK);
  void* data = nullptr;
  ib->Lock(0, 0, &data, 0);
  std::memcpy(data, indices, sizeof(indices));
  ib->Unlock();
  device_->SetIndices(ib);
  // Base vertex 4 turns indices 0, 1, 2, 1, 3, 2 into vertices 4, 5, 6, 5, 7, 6, which is the blue
  // quad. The red quad at vertices 0 to 3 must stay undrawn.
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 2, 2), D3D_OK);
  EXPECT_EQ(ReadPixel(50, 240) & 0xFFFFFF, 0u);
  EXPECT_EQ(ReadPixel(150, 240) & 0xFFFFFF, 0x0000FFu);
  // Two triangles from start index 4 need indices 4 to 9, while the buffer holds only 0 to 7.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 4, 2), D3DERR_INVALIDCALL)
      << "indices past the buffer's end";
  device_->SetIndices(nullptr);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3DERR_INVALIDCALL) << "no indices";
  ib->Release();
}

// Fills one dynamic buffer in two halves with a draw after each, the usual streaming pattern. Both
// quads must be on screen at the end, so the second write may not disturb what the first draw
// reads.
TEST_F(Geometry, RangedLocksWithDiscardAndNoOverwrite) {
  IDirect3DVertexBuffer9* ring = nullptr;
  // Dynamic buffers cannot live in the managed pool, hence D3DPOOL_DEFAULT. This buffer bypasses
  // Buffer(), so the test must unbind and release it itself.
  ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                        D3DPOOL_DEFAULT, &ring, nullptr),
            D3D_OK);
  device_->SetFVF(kScreenFVF);
  device_->SetStreamSource(0, ring, 0, sizeof(ScreenVertex));
  void* data = nullptr;
  ASSERT_EQ(ring->Lock(0, 4 * sizeof(ScreenVertex), &data, D3DLOCK_DISCARD), D3D_OK);
  Quad(static_cast<ScreenVertex*>(data), -0.5f, 99.5f, 0xFFFF0000);
  ring->Unlock();
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  // Lock offsets are in bytes and the returned pointer already includes them, so the quad written
  // at data[0] becomes vertices 4 to 7. NOOVERWRITE promises not to touch data that earlier draws
  // may still be using, which holds because the first draw read only vertices 0 to 3.
  ASSERT_EQ(ring->Lock(4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &data, D3DLOCK_NOOVERWRITE), D3D_OK);
  Quad(static_cast<ScreenVertex*>(data), 99.5f, 199.5f, 0xFF00FF00);
  ring->Unlock();
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
  EXPECT_EQ(ReadPixel(50, 240) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(ReadPixel(150, 240) & 0xFFFFFF, 0x00FF00u);
  // The offset equals the buffer's size, so even four bytes lie outside. The refused lock leaves
  // the buffer unlocked, which is why the Unlock that follows must fail too.
  EXPECT_EQ(ring->Lock(8 * sizeof(ScreenVertex), 4, &data, 0), D3DERR_INVALIDCALL) << "range past the end";
  EXPECT_EQ(ring->Unlock(), D3DERR_INVALIDCALL) << "not locked";
  D3DVERTEXBUFFER_DESC desc;
  ring->GetDesc(&desc);
  EXPECT_EQ(desc.Size, 8 * sizeof(ScreenVertex));
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  device_->SetStreamSource(0, nullptr, 0, 0);
  ring->Release();
}

TEST_F(Geometry, DeclarationsBindElementsBySemanticAcrossStreams) {
  // Positions in stream 0, colours (D3DCOLOR, bytes B G R A) in stream 1 at an offset.
  const float positions[4][4] = {{-0.5f, -0.5f, 0, 1}, {639.5f, -0.5f, 0, 1}, {-0.5f, 479.5f, 0, 1},
                                 {639.5f, 479.5f, 0, 1}};
  // The first entry is padding: the stream offset of 4 bytes skips it, so vertices 0 to 3 take
  // entries 1 to 4.
  const DWORD colors[5] = {0, 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
      {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0}, D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  UINT count = 0;
  // A null element pointer asks for the count only. It includes the end marker, so two elements
  // report 3.
  declaration->GetDeclaration(nullptr, &count);
  EXPECT_EQ(count, 3u);
  device_->SetVertexDeclaration(declaration);
  device_->SetStreamSource(0, Buffer(positions, sizeof(positions)), 0, 16);
  device_->SetStreamSource(1, Buffer(colors, sizeof(colors)), 4, 4);
  // Selecting the diffuse argument outputs the vertex colour unchanged, so the pixel shows
  // directly what the declaration fetched.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x102030u);
  // Without a colour the diffuse input reads opaque white.
  const D3DVERTEXELEMENT9 positionOnly[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END()};
  IDirect3DVertexDeclaration9* bare = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(positionOnly, &bare), D3D_OK);
  // Stream 1 stays bound, but this declaration has no element that reads it, so its colours must
  // not reach the draw.
  device_->SetVertexDeclaration(bare);
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0xFFFFFFu);
  device_->SetVertexDeclaration(nullptr);
  declaration->Release();
  bare->Release();
}

// Each declaration breaks one rule: a type value outside the D3DDECLTYPE range, a stream number
// past the last one, 15, and an array with no end marker. A null array is refused as well.
TEST_F(Geometry, MalformedDeclarationsAreRefused) {
  const D3DVERTEXELEMENT9 badType[] = {{0, 0, 40, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 badStream[] = {{16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  // One element more than the maximum length, which does not count the end marker. Reading must
  // therefore stop at the limit instead of searching on for the end.
  std::vector<D3DVERTEXELEMENT9> noEnd(MAXD3DDECLLENGTH + 1,
                                       D3DVERTEXELEMENT9{0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 0});
  IDirect3DVertexDeclaration9* declaration = nullptr;
  EXPECT_EQ(device_->CreateVertexDeclaration(badType, &declaration), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexDeclaration(badStream, &declaration), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexDeclaration(noEnd.data(), &declaration), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexDeclaration(nullptr, &declaration), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetFVF(D3DFVF_NORMAL), D3DERR_INVALIDCALL) << "no position";
}

// User-pointer draws take vertices and indices from application memory, and D3D9 specifies that
// they leave stream 0 and the index buffer unset. Both getters must therefore return null, which
// also means there is no reference to release.
TEST_F(Geometry, IndexedUserPointerDrawLeavesStreamAndIndicesUnset) {
  ScreenVertex vertices[4];
  Quad(vertices, -0.5f, 639.5f, 0xFF00FFFF);
  const WORD indices[] = {0, 1, 2, 1, 3, 2};
  device_->SetFVF(kScreenFVF);
  ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                            sizeof(ScreenVertex)),
            D3D_OK);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x00FFFFu);
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT offset = 1, stride = 1;
  device_->GetStreamSource(0, &stream, &offset, &stride);
  EXPECT_EQ(stream, nullptr);
  IDirect3DIndexBuffer9* ib = nullptr;
  device_->GetIndices(&ib);
  EXPECT_EQ(ib, nullptr);
}

TEST_F(Geometry, PointSpritesOfPreTransformedVerticesUseTheirSizeAndSpriteCoordinates) {
  // The field order must match the FVF layout: position with rhw, then point size, then diffuse
  // colour.
  struct SpriteVertex {
    float x, y, z, rhw, size;
    D3DCOLOR color;
  };
  // 2 x 2 texture: top row red, bottom row green.
  device_->SetTexture(0, MakeTexture(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  // Float render states travel as the bits of a DWORD. A maximum of 64 leaves the vertex's size of
  // 32 unclamped.
  device_->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(64.0f));
  SpriteVertex point = {64, 64, 0, 1, 32.0f, 0xFFFFFFFF};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
  // A size of 32 around (64, 64) spans 48 to 80 on both axes. Row 52 is 4/32 of the way down and
  // falls in the red top half, row 76 is 28/32 down and falls in the green half, and row 44 lies
  // above the sprite.
  EXPECT_EQ(ReadPixel(60, 52) & 0xFFFFFF, 0xFF0000u) << "(0,0) is the sprite's top left";
  EXPECT_EQ(ReadPixel(60, 76) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(ReadPixel(64, 44) & 0xFFFFFF, 0u) << "outside the 32-pixel square";
  // With the maximum at 1 the same vertex may cover only about one pixel at (64, 64), so (60, 60),
  // inside the earlier square, must stay black after the clear.
  device_->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(1.0f));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point));
  EXPECT_EQ(ReadPixel(60, 60) & 0xFFFFFF, 0u) << "clamped to POINTSIZE_MAX";
}

TEST_F(Geometry, APointSpritePartlyOffTheViewportDrawsItsVisiblePart) {
  struct SpriteVertex {
    float x, y, z, rhw, size;
    D3DCOLOR color;
  };
  // 2 x 2 texture: left column blue, right column red, so the visible part shows which side of the sprite it is.
  device_->SetTexture(0, MakeTexture(2, 2, {0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000}));
  // Point filtering keeps the two halves pure blue and pure red, so the loop below can compare
  // exact colours.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // The sprite's edge pixels sample at u = 0 and 1 exactly; clamping keeps them off the opposite texel.
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE);
  // Each lit rectangle is the 16-pixel square around (X, Y) cut to the viewport. With X = -4 the
  // square spans columns -12 to 4, of which 0 to 4 remain; with X = 28 it spans 20 to 36, and a
  // viewport starting at 32 leaves 32 to 36.
  struct Case {
    const char* Name;
    D3DVIEWPORT9 Viewport;
    float X, Y;
    LONG Left, Top, Right, Bottom; // the lit rectangle, right and bottom excluded
  } cases[] = {
      {"4 pixels left of the target", {0, 0, 640, 480, 0, 1}, -4, 64, 0, 56, 4, 72},
      {"3 pixels right of the target", {0, 0, 640, 480, 0, 1}, 643, 64, 635, 56, 640, 72},
      {"6 pixels above the target", {0, 0, 640, 480, 0, 1}, 64, -6, 56, 0, 72, 2},
      {"4 pixels left of a smaller viewport", {32, 32, 64, 64, 0, 1}, 28, 64, 32, 56, 36, 72},
  };
  for (const Case& c : cases) {
    // Clear without rectangles covers only the viewport, so the last case leaves the previous
    // sprite's pixels at the top of the target. They lie outside the area that case checks.
    device_->SetViewport(&c.Viewport);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    SpriteVertex point = {c.X, c.Y, 0, 1, 16.0f, 0xFFFFFFFF};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
    IDirect3DSurface9* target = nullptr;
    device_->GetRenderTarget(0, &target);
    // One read of the whole target serves every pixel check. The surface is released before the
    // assertions, since a failing ASSERT returns from the test at once.
    const std::vector<DWORD> pixels = ReadAll(target);
    target->Release();
    // The scan adds a border of two pixels around the rectangle, cut to the 640 x 480 target, to
    // catch a sprite that spills past its expected edges as well as one that falls short.
    for (LONG y = std::max<LONG>(0, c.Top - 2); y < std::min<LONG>(480, c.Bottom + 2); ++y) {
      for (LONG x = std::max<LONG>(0, c.Left - 2); x < std::min<LONG>(640, c.Right + 2); ++x) {
        const bool inside = x >= c.Left && x < c.Right && y >= c.Top && y < c.Bottom;
        const DWORD color = x < c.X ? 0x0000FFu : 0xFF0000u; // left half of the sprite blue, right half red
        ASSERT_EQ(pixels[y * 640 + x] & 0xFFFFFF, inside ? color : 0u) << c.Name << " at " << x << "," << y;
      }
    }
  }
}

// The vertex's own texture coordinates are zero, so a stage that used them would sample one spot
// for the whole sprite. Green on the right half alone shows that stage 1 gets generated
// coordinates too.
TEST_F(Geometry, EveryStageOfAPointSpriteGetsSpriteCoordinates) {
  // Stage 0: top row red, bottom black. Stage 1 adds: left column black, right green.
  device_->SetTexture(0, MakeTexture(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFF000000, 0xFF000000}));
  device_->SetTexture(1, MakeTexture(2, 2, {0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF00FF00}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  // This vertex format carries no size, so the render state supplies it: 32 pixels, spanning 48 to
  // 80.
  device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(32.0f));
  ScreenVertex point = {64, 64, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0};
  device_->SetFVF(kScreenFVF);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
  // The four samples sit one in each quarter: top left is red plus black, bottom left black plus
  // black, bottom right black plus green, and top right red plus green, which gives yellow.
  EXPECT_EQ(ReadPixel(60, 60) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(ReadPixel(60, 68) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(ReadPixel(68, 68) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(ReadPixel(68, 60) & 0xFFFFFF, 0xFFFF00u);
}

// Only the first triangle uses the index 60000, far past the four vertices. The draw must still
// succeed and render the second triangle, 1-3-2, which covers (600, 400). This differs from
// running past the index buffer itself, which is refused.
TEST_F(Geometry, IndicesBeyondTheVertexBufferDoNotCrash) {
  ScreenVertex vertices[4];
  Quad(vertices, -0.5f, 639.5f, 0xFFFFFFFF);
  device_->SetFVF(kScreenFVF);
  device_->SetStreamSource(0, Buffer(vertices, sizeof(vertices)), 0, sizeof(ScreenVertex));
  const WORD indices[] = {0, 1, 60000, 1, 3, 2};
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(sizeof(indices), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  void* data = nullptr;
  ib->Lock(0, 0, &data, 0);
  std::memcpy(data, indices, sizeof(indices));
  ib->Unlock();
  device_->SetIndices(ib);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(ReadPixel(600, 400) & 0xFFFFFF, 0xFFFFFFu) << "the valid triangle is drawn";
  device_->SetIndices(nullptr);
  ib->Release();
}

// Only level 0 is written, with solid blue, and sampling is then forced to level 2. Blue on screen
// means the smaller levels were generated from the written data.
TEST_F(Geometry, GeneratedMipLevelsFollowLevelZero) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 1u) << "generated levels are not the application's";
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
  for (int y = 0; y < 4; ++y) {
    // Rows are Pitch bytes apart, which can exceed the 16 bytes of four texels, so the row offset
    // is added to a byte pointer before the cast to DWORD.
    for (int x = 0; x < 4; ++x) reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF0000FF;
  }
  texture->UnlockRect(0);
  device_->SetTexture(0, texture);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // Without a mip filter only one level is used and the smaller ones are not selected by size.
  // Levels of a 4 x 4 texture measure 4, 2 and 1, so level 2 is the last.
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 2); // the 1 x 1 level only
  // Half-pixel edges around the origin light exactly the pixel (0, 0).
  DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
  EXPECT_EQ(ReadPixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  device_->SetTexture(0, nullptr);
  texture->Release();
}
