// The fixed-function vertex stage apart from lighting: transforms and clip space, declarations, fog, points,
// culling, texture coordinate generation and texture transforms.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Checks fixed-function vertex processing by drawing small shapes, reading pixels back and
// comparing them with colours or widths worked out by hand. The fixture supplies the quad, the
// pixel-sized target and the lit-pixel counter, and the tests use these with the matrices built
// here. Most of the longer tests are tables: a loop sets the states for one case, clears the
// target, draws and reads back. Device state carries over from case to case, so a loop must set
// again whatever its cases vary, and a clear must come before a draw whose result is judged by
// itself.
D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Left-handed perspective with a 90 degree field of view, near plane 1 and far plane 10: clip z runs 0..w.
D3DMATRIX Perspective() {
  D3DMATRIX m{};
  m._11 = m._22 = 1.0f;
  // With _43 this gives clip z = (z - 1) * 10/9. Eye depth 1 gives 0, and depth 10 gives 10, which
  // equals w. Depths 2 and 5 land at 0.56 and 0.89 after the divide.
  m._33 = 10.0f / 9.0f;
  // Copies eye z into w, so a quad whose half-size equals its depth exactly fills the view.
  // Several tests size their quads by this.
  m._34 = 1.0f;
  m._43 = -10.0f / 9.0f;
  return m;
}

// Fixture for the tests below. DrawFlat runs before each test body, so a test starts from that
// state and sets only what it needs beyond it.
class VertexPipeline : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DrawFlat();
  }

  // A quad of half-size `size` at depth z, one colour; the target is not cleared.
  void DrawQuadAt(float z, D3DCOLOR color, float size = 1.0f) {
    // Strip order: top left, top right, bottom left, bottom right. The first triangle is clockwise
    // as the viewer sees it with y pointing up.
    ColorVertex quad[4] = {{-size, size, z, color}, {size, size, z, color}, {-size, -size, z, color},
                           {size, -size, z, color}};
    device_->SetFVF(kColorFVF);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)), D3D_OK);
  }

  // A 128 x 128 target made current, with a projection that maps camera (x, y) to pixel (x, y).
  IDirect3DSurface9* UsePixelTarget() {
    IDirect3DSurface9* target = MakeTarget(128, 128);
    // Setting render target 0 also resets the viewport to the whole surface. The projection below
    // relies on that: its 128 is the viewport's width and height.
    device_->SetRenderTarget(0, target);
    D3DMATRIX projection = Identity();
    projection._11 = 2.0f / 128;
    // Negative because camera y is to grow downwards like pixel rows. With the offsets below, (0,
    // 0) goes to clip (-1, 1), the top left corner, and (64, 64) goes to the centre.
    projection._22 = -2.0f / 128;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    return target;
  }

  int CountLitInRow(const std::vector<DWORD>& pixels, UINT width, UINT row) {
    int lit = 0;
    // Alpha is masked off, so a pixel counts as lit only if its red, green or blue differs from
    // the black clear. Rows are taken as tightly packed, `width` pixels apart.
    for (UINT x = 0; x < width; ++x) lit += (pixels[row * width + x] & 0xFFFFFF) != 0;
    return lit;
  }
};

} // namespace

TEST_F(VertexPipeline, TransformsRoundTripAndRefuseBadArguments) {
  // This matrix is not symmetric (_34 is 1, _43 is -10/9), so a transform stored or returned
  // transposed would fail the comparison.
  D3DMATRIX m = Perspective();
  const D3DTRANSFORMSTATETYPE states[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE3};
  for (D3DTRANSFORMSTATETYPE state : states) {
    ASSERT_EQ(device_->SetTransform(state, &m), D3D_OK) << state;
    D3DMATRIX back{};
    ASSERT_EQ(device_->GetTransform(state, &back), D3D_OK);
    EXPECT_EQ(std::memcmp(&back, &m, sizeof(m)), 0) << state;
  }
  // 1 names no transform state: view is 2, projection 3, the texture matrices start at 16 and the
  // world matrices at 256.
  EXPECT_EQ(device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(VertexPipeline, DepthRunsZeroToWAndTheNearerSurfaceWins) {
  // Perspective quads at eye depths 2 (red) and 5 (green), each filling the view, in both orders.
  D3DMATRIX projection = Perspective();
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // Order 0 draws the far green quad first, and the near red one must replace it. Order 1 draws
  // red first, and green must fail the depth test. Drawing order alone could satisfy one of these,
  // but not both.
  for (int order = 0; order < 2; ++order) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Half-size 5 covers the view at both depths: at depth 5 the edges fall at exactly 1 after the
    // divide, at depth 2 they fall at 2.5.
    DrawQuadAt(order ? 2.0f : 5.0f, order ? 0xFFFF0000 : 0xFF00FF00, 5.0f);
    DrawQuadAt(order ? 5.0f : 2.0f, order ? 0xFF00FF00 : 0xFFFF0000, 5.0f);
    EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0xFF0000u) << "order " << order;
  }
  // Direct3D clips what lies before the near plane (clip z < 0) and behind the far plane, unless clipping is off.
  struct Case {
    // Serves as eye depth and as half-size. Clip z is -0.56 for 0.5 (before the near plane), 0.56
    // of w 1.5 for 1.5 (inside), and 12.2 against w 12 for 12 (behind the far plane).
    float Z;
    BOOL Clipping;
    bool Drawn;
  } cases[] = {{0.5f, TRUE, false}, {12.0f, TRUE, false}, {1.5f, TRUE, true}, {0.5f, FALSE, true}};
  // Leaves clipping as the only thing that can reject a quad. The depth buffer still holds values
  // from the loop above, and the clears below do not touch it.
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_CLIPPING, c.Clipping);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawQuadAt(c.Z, 0xFFFFFFFF, c.Z);
    EXPECT_EQ((ReadPixel(320, 240) & 0xFFFFFF) != 0, c.Drawn) << "z " << c.Z << " clipping " << c.Clipping;
  }
}

TEST_F(VertexPipeline, PreTransformedCullingFollowsScreenWinding) {
  // Clockwise as seen on screen, where y grows downwards: top left, top right, bottom left. Pixel
  // (100, 100) lies well inside, since 100/640 + 100/480 is about 0.36, below 1.
  ScreenVertex clockwise[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                               {640, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                               {0, 480, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
  // Swapping the last two corners reverses the winding and covers the same pixels, so a difference
  // in the result comes from culling alone.
  ScreenVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    // Names the winding that is removed, not the one that is kept: D3DCULL_CW drops the clockwise
    // triangle.
    DWORD Cull;
    bool ClockwiseDrawn, CounterClockwiseDrawn;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
  device_->SetFVF(kScreenFVF);
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_CULLMODE, c.Cull);
    for (int which = 0; which < 2; ++which) {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, which ? counterClockwise : clockwise, sizeof(ScreenVertex));
      EXPECT_EQ((ReadPixel(100, 100) & 0xFFFFFF) != 0, which ? c.CounterClockwiseDrawn : c.ClockwiseDrawn)
          << "cull " << c.Cull << (which ? " counter-clockwise" : " clockwise");
    }
  }
}

TEST_F(VertexPipeline, DeclarationWithTangentsAndFourCoordinateSets) {
  struct Vertex {
    // The member order fixes the byte offsets in the declaration: four float triples take 48
    // bytes, the colour 4, and the four coordinate pairs 8 each, for a stride of 84. Change both
    // together.
    float position[3], normal[3], tangent[3], binormal[3];
    D3DCOLOR color;
    float tex[4][2];
  };
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
      {0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
      {0, 48, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 52, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      {0, 60, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
      {0, 68, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
      {0, 76, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  // Sets 0..2 point at the red texel, set 3 at the green one; the stage reads set 3.
  Vertex quad[4];
  const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    quad[i] = {{corners[i][0], corners[i][1], 0.5f}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, {}};
    for (int set = 0; set < 4; ++set) {
      // 0.25 and 0.75 are the centres of the two texels, so reading the wrong set shows as red
      // instead of green.
      quad[i].tex[set][0] = set == 3 ? 0.75f : 0.25f;
      quad[i].tex[set][1] = 0.5f;
    }
  }
  device_->SetTexture(0, MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // Stage 0 would otherwise read set 0. This makes the result depend on the declaration's last
  // element, at offset 76.
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 3);
  device_->SetVertexDeclaration(declaration);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x00FF00u);
  // The declaration comes off the device before the test gives up its own reference.
  device_->SetVertexDeclaration(nullptr);
  device_->SetTexture(0, nullptr);
  declaration->Release();
}

TEST_F(VertexPipeline, FogModesAndDistances) {
  // Red quads at eye depth 0.5 (corners 1.5 from the eye) in green fog.
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0x0000FF00);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The stage passes the vertex colour through, so the result is a plain mix of red quad and green
  // fog, and the two channels show the fog factor directly.
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  struct Case {
    // When both modes are set, the table mode decides. The sixth case shows it: vertex fog at eye
    // depth 0.5 would give an even mix, while table fog at z 0.25 keeps three quarters of the red.
    DWORD VertexMode, TableMode;
    // Range fog measures the straight distance to each vertex: sqrt(1 + 1 + 0.25) = 1.5 at the
    // corners, leaving (2 - 1.5) / 2 = 0.25 red. It is evaluated at the vertices and interpolated;
    // the distance at the quad's centre itself is only 0.5. The last case sets the flag with table
    // fog, where it has no effect.
    BOOL Range;
    // Linear fog keeps (End - d) / (End - Start) of the quad's colour: for 0..2 at depth 0.5 that
    // is 0.75, or 0xBF of red and 0x40 of green. Density counts only in the EXP2 case, which in
    // turn ignores Start and End.
    float Start, End, Density;
    bool Perspective;
    float Z;
    DWORD Expected;
  } cases[] = {
      {D3DFOG_LINEAR, D3DFOG_NONE, FALSE, 0.5f, 1.5f, 1, false, 0.5f, 0xFF0000},  // at the start: clear
      {D3DFOG_LINEAR, D3DFOG_NONE, FALSE, 0.0f, 0.5f, 1, false, 0.5f, 0x00FF00},  // at the end: fogged
      {D3DFOG_LINEAR, D3DFOG_NONE, FALSE, 0.0f, 2.0f, 1, false, 0.5f, 0xBF4000},  // a quarter in
      {D3DFOG_LINEAR, D3DFOG_NONE, TRUE, 0.0f, 2.0f, 1, false, 0.5f, 0x40BF00},   // range 1.5 at every corner
      {D3DFOG_EXP2, D3DFOG_NONE, FALSE, 0.0f, 1.0f, 1, false, 0.5f, 0xC73800},    // e^-(0.5^2)
      {D3DFOG_LINEAR, D3DFOG_LINEAR, FALSE, 0.0f, 1.0f, 1, false, 0.5f, 0xBF4000}, // table wins: z 0.25
      {D3DFOG_NONE, D3DFOG_LINEAR, TRUE, 1.0f, 3.0f, 1, true, 2.0f, 0x808000},    // perspective: eye depth
  };
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_FOGVERTEXMODE, c.VertexMode);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, c.TableMode);
    device_->SetRenderState(D3DRS_RANGEFOGENABLE, c.Range);
    // Render states are DWORDs, so a float travels as its bit pattern; a numeric conversion would
    // turn 0.5 into 0.
    device_->SetRenderState(D3DRS_FOGSTART, FloatBits(c.Start));
    device_->SetRenderState(D3DRS_FOGEND, FloatBits(c.End));
    device_->SetRenderState(D3DRS_FOGDENSITY, FloatBits(c.Density));
    // Non-perspective cases halve z, so table fog (post-projection z) and vertex fog (eye z) differ.
    D3DMATRIX projection = Identity();
    projection._33 = 0.5f;
    // With a w that varies, table fog goes by eye depth: (3 - 2) / 2 leaves half of the red. The
    // post-projection z, 0.56, lies before the start at 1 and would leave the quad unfogged.
    if (c.Perspective) projection = Perspective();
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawQuadAt(c.Z, 0xFFFF0000, c.Perspective ? c.Z : 1.0f);
    // The tolerance of 2 absorbs rounding: a factor of 0.5 falls at 127.5, between two channel
    // values.
    EXPECT_TRUE(ColorNear(ReadPixel(320, 240), c.Expected, 2))
        << "vertex " << c.VertexMode << " table " << c.TableMode << " range " << c.Range << " start " << c.Start
        << " end " << c.End;
  }
}

TEST_F(VertexPipeline, ScaledPointSizesAndClamps) {
  IDirect3DSurface9* target = UsePixelTarget();
  device_->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(64.0f));
  // Scaled size is viewport height * size / sqrt(A + B*d + C*d*d), where d is the distance from
  // the eye. With all three factors at 1 and the point at (64, 64), size 24 comes to about 33.7
  // pixels.
  device_->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(1.0f));
  device_->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(1.0f));
  device_->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
  struct SizedVertex {
    // Position, size, colour: the order in which the vertex format flags set below lay out a
    // vertex.
    float x, y, z, size;
    D3DCOLOR color;
  };
  struct Case {
    BOOL Scale;
    float Size, Min, Max;
    bool PerVertex;
    // Width in pixels of the lit run in row 64, the row through the point's centre.
    int Expected;
  } cases[] = {
      {TRUE, 32, 1, 64, false, 45}, // 128 * 32 / sqrt(1 + 90.5 + 90.5^2) at camera distance 90.5
      {TRUE, 24, 1, 64, true, 33},  // the vertex's own size
      {FALSE, 15, 1, 1, false, 1},  // clamped to the maximum
      {FALSE, 1, 15, 64, false, 15}, // and to the minimum
      {FALSE, 0, 1, 64, false, 0},   // a point of size 0 is not drawn, whatever the minimum
      {TRUE, 0, 1, 64, true, 0},     // nor one whose vertex gives size 0
  };
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_POINTSCALEENABLE, c.Scale);
    device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(c.Size));
    device_->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(c.Min));
    device_->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(c.Max));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (c.PerVertex) {
      SizedVertex point = {64, 64, 0.1f, c.Size, 0xFFFFFFFF};
      device_->SetFVF(D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE);
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
    } else {
      ColorVertex point = {64, 64, 0.1f, 0xFFFFFFFF};
      device_->SetFVF(kColorFVF);
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
    }
    std::vector<DWORD> pixels = ReadAll(target);
    // One pixel of slack, because a computed width such as 33.7 need not cover a whole number of
    // pixel centres.
    EXPECT_NEAR(CountLitInRow(pixels, 128, 64), c.Expected, 1) << "size " << c.Size << " scale " << c.Scale;
  }
  // Sprite coordinates run from (0, 0) at the top left: top row red, bottom row green.
  device_->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  // The last case above left the maximum at 64, so 32 is not clamped. The sprite then covers about
  // rows 48 to 79 around its centre at 64.
  device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(32.0f));
  device_->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(1.0f));
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device_->SetTexture(0, MakeTexture(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ColorVertex point = {64, 64, 0.1f, 0xFFFFFFFF};
  device_->SetFVF(kColorFVF);
  device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point));
  std::vector<DWORD> pixels = ReadAll(target);
  // Row 52 lies about 4 rows below the sprite's top edge, in the upper half of the texture; row 76
  // below lies about 4 rows from its bottom edge, in the lower half.
  EXPECT_EQ(pixels[52 * 128 + 60] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels[76 * 128 + 60] & 0xFFFFFF, 0x00FF00u);
  device_->SetTexture(0, nullptr);
}

TEST_F(VertexPipeline, ScaledPointSpritesDrawTheirVisiblePartAtTheViewportEdges) {
  // Scaled as 3D scenes scale them: size = 128 x 32 / distance from the eye.
  IDirect3DSurface9* target = UsePixelTarget();
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
  device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(32.0f));
  device_->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(1.0f));
  device_->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
  device_->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
  // With A and B at 0 and C at 1, the root in the size formula becomes the distance itself, so
  // size simply falls off as 1 / distance.
  device_->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  // The last two centres lie outside the target, yet part of each sprite reaches into it.
  // Rejecting a point by its centre would leave nothing lit there.
  for (float x : {64.0f, -4.0f, 130.0f}) {
    const float size = 128.0f * 32.0f / std::sqrt(x * x + 64.0f * 64.0f);
    // Clips the expected span to the target. At x = -4 the size is 63.9, so the sprite ends at
    // 27.9 and about 28 pixels are lit. At x = 130 the size is 28.3, and about 12 pixels from
    // 115.9 up to the right edge remain.
    const float left = std::max(0.0f, x - size / 2), right = std::min(128.0f, x + size / 2);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ColorVertex point = {x, 64, 0, 0xFFFFFFFF};
    device_->SetFVF(kColorFVF);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
    EXPECT_NEAR(CountLitInRow(ReadAll(target), 128, 64), right - left, 1) << "centre x " << x << " size " << size;
  }
}

TEST_F(VertexPipeline, TextureCoordinateGenerationAndTransforms) {
  // Texture: left texel red, right green. The quad's u runs 0..1 left to right, its normals face the eye.
  struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  Vertex quad[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0.5f},
                    {1, 1, 0.5f, 0, 0, -1, 1, 0.5f},
                    {-1, -1, 0.5f, 0, 0, -1, 0, 0.5f},
                    {1, -1, 0.5f, 0, 0, -1, 1, 0.5f}};
  device_->SetTexture(0, MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  constexpr DWORD kRed = 0xFF0000, kGreen = 0x00FF00;
  struct Case {
    const char* Name;
    // The coordinate index also carries the generation mode in its high bits; the plain 0 of the
    // first four cases reads the vertex's own u and v.
    DWORD TexCoordIndex, Flags;
    // The first column makes the new u: u * M11 + third component * M31 + M41. M33 scales only the
    // third component, which matters once that is the divisor. A two-component coordinate has 1 as
    // its third component, so M31 shifts it: 0.25 becomes 0.75, and 0.75 becomes 1.25, which wraps
    // to 0.25.
    float M11, M31, M33, M41;
    // Matters to the reflection cases. A local viewer reflects the direction from the eye to each
    // vertex, so x differs from left to right: u is 0.33 and 0.67 at the two pixels read.
    // Otherwise the view direction is the z axis, the reflection's x is 0 and u is M41 everywhere.
    BOOL LocalViewer;
    DWORD Left, Right;
  } cases[] = {
      {"no transform", 0, D3DTTFF_DISABLE, 5, 5, 5, 5, TRUE, kRed, kGreen},
      {"2D translation in the third row", 0, D3DTTFF_COUNT2, 1, 0.5f, 1, 0, TRUE, kGreen, kRed},
      {"three counted, not projected", 0, D3DTTFF_COUNT3, 1, 0, 2, 0, TRUE, kRed, kGreen},
      {"projected: u / 2", 0, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, 1, 0, 2, 0, TRUE, kRed, kRed},
      {"camera-space position, mirrored", D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT2, -0.5f, 0, 1, 0.5f, TRUE,
       kGreen, kRed},
      {"camera-space normal", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_COUNT2, 1, -0.25f, 1, 0.5f, TRUE, kGreen,
       kGreen},
      {"reflection, local viewer", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT2, 0.5f, 0, 1, 0.5f, TRUE,
       kRed, kGreen},
      {"reflection along z", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT2, 0.5f, 0, 1, 0.25f, FALSE, kRed,
       kRed},
  };
  for (const Case& c : cases) {
    D3DMATRIX m = Identity();
    m._11 = c.M11;
    m._31 = c.M31;
    m._33 = c.M33;
    m._41 = c.M41;
    device_->SetTransform(D3DTS_TEXTURE0, &m);
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.TexCoordIndex);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.Flags);
    device_->SetRenderState(D3DRS_LOCALVIEWER, c.LocalViewer);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    // Pixels 160 and 480 of 640 see the vertex u at 0.25 and 0.75, and camera x at -0.5 and 0.5.
    // The mirrored position case thus gives -0.5 * -0.5 + 0.5 = 0.75, green, on the left.
    EXPECT_EQ(ReadPixel(160, 240) & 0xFFFFFF, c.Left) << c.Name;
    EXPECT_EQ(ReadPixel(480, 240) & 0xFFFFFF, c.Right) << c.Name;
  }
  device_->SetTexture(0, nullptr);
}

// D3DTTFF_PROJECTED through the fixed-function vertex stage. COUNT2 to COUNT4 apply the texture matrix and divide
// by the last counted component; without a count (DISABLE, COUNT1, or a count out of range) no matrix applies and
// the coordinate's own last component divides: w of four components, z of three. The coordinate is the same at
// every vertex: u 0.6, v 0.5, z 2, w 4; the matrix halves u. The texture's four texels split u in quarters.
TEST_F(VertexPipeline, ProjectedCoordinatesDivideByTheLastCountedOrCarriedComponent) {
  constexpr DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
  device_->SetTexture(0, MakeTexture(4, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The u / v case gives 0.6 / 0.5 = 1.2. Clamping holds that at the last, white texel; wrapping
  // would bring it to 0.2, the red one.
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  D3DMATRIX halveU = Identity();
  halveU._11 = 0.5f;
  device_->SetTransform(D3DTS_TEXTURE0, &halveU);
  struct Case {
    const char* Name;
    // 0xFFFFFFFF sets the projected bit along with a count beyond 4, so those cases must match the
    // ones with no count.
    DWORD Flags;
    // Number of coordinate components stored in each vertex. It selects the format bits and the
    // stride, and without a valid count it also decides which component divides.
    int Size;
    // Texels by u: red below 0.25, green to 0.5, blue to 0.75, white above. For example 0.6 / 4 =
    // 0.15 is red, 0.6 / 2 = 0.3 is green, and halved u over v, 0.3 / 0.5 = 0.6, is blue.
    DWORD Expected;
  } cases[] = {
      {"no count, four components: u / w", D3DTTFF_PROJECTED, 4, kRed},
      {"no count, three components: u / z", D3DTTFF_PROJECTED, 3, kGreen},
      {"count out of range, four components: u / w", 0xFFFFFFFF, 4, kRed},
      {"count out of range, three components: u / z", 0xFFFFFFFF, 3, kGreen},
      {"COUNT1 transforms nothing", D3DTTFF_COUNT1, 3, kBlue},
      {"COUNT1 projected: u / z", D3DTTFF_COUNT1 | D3DTTFF_PROJECTED, 3, kGreen},
      {"no count, two components: u / v", D3DTTFF_PROJECTED, 2, kWhite},
      {"no count, one component: nothing divides", D3DTTFF_PROJECTED, 1, kBlue},
      {"COUNT2 projected: u / 2 / v", D3DTTFF_COUNT2 | D3DTTFF_PROJECTED, 2, kBlue},
      {"COUNT3 projected over two components: the padded z is 1", D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, 2, kGreen},
      {"COUNT4 projected: u / 2 / w", D3DTTFF_COUNT4 | D3DTTFF_PROJECTED, 4, kRed},
      {"not projected", D3DTTFF_DISABLE, 4, kBlue},
  };
  const float position[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
  const float coordinate[4] = {0.6f, 0.5f, 2.0f, 4.0f};
  // Indexed by component count 1 to 4; entry 0 only fills the place, as no case has size 0.
  const DWORD kSizeBits[5] = {0, D3DFVF_TEXCOORDSIZE1(0), D3DFVF_TEXCOORDSIZE2(0), D3DFVF_TEXCOORDSIZE3(0),
                              D3DFVF_TEXCOORDSIZE4(0)};
  for (const Case& c : cases) {
    // Built anew for each case because the vertex length changes: three position floats plus Size
    // coordinate floats, for example 16 bytes with one component and 28 with four.
    std::vector<float> vertices;
    for (const auto& p : position) {
      vertices.insert(vertices.end(), p, p + 3);
      vertices.insert(vertices.end(), coordinate, coordinate + c.Size);
    }
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1 | kSizeBits[c.Size]);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.Flags);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), (3 + c.Size) * sizeof(float)),
              D3D_OK)
        << c.Name;
    EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, c.Expected) << c.Name;
  }
  // A cube map's direction is not divided apart: (0.6, 0.5, 2) still points at the +z face, not (0.3, 0.25, 0)
  // at the +x one.
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // The face constants run from 0 to 5, so the counter can be cast to one. Only +z is filled
  // green, so a lookup that strays to another face reads red.
  for (int face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
    *static_cast<DWORD*>(locked.pBits) = face == D3DCUBEMAP_FACE_POSITIVE_Z ? 0xFF00FF00 : 0xFFFF0000;
    cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
  }
  device_->SetTexture(0, cube);
  std::vector<float> vertices;
  for (const auto& p : position) {
    // The direction takes three components, z = 2 included. That makes z the largest axis and
    // selects the +z face; it also makes the stride six floats.
    vertices.insert(vertices.end(), p, p + 3);
    vertices.insert(vertices.end(), coordinate, coordinate + 3);
  }
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
  // Projected without a count is the setting that divided a three-component coordinate by z in the
  // table above; here the cube lookup must still receive the whole direction.
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), 6 * sizeof(float)), D3D_OK);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, kGreen) << "cube map, no count";
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device_->SetTexture(0, nullptr);
  // The stage lets go of the cube map before the test drops its own reference.
  cube->Release();
}
