// Pixel centres, the fill rule, texel-to-pixel mapping, culling under the stored-top-first targets, flat shading,
// depth and viewports.
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Draws small known shapes through the device and compares pixels read back from the target, to
// pin down coverage, texel mapping, winding, shading, viewport and scissor limits, stencil and
// depth. Tests set state on the fixture's device, draw with pre-transformed or untransformed
// vertices, then check single pixels with ReadPixel or a whole surface with ReadAll. CountLit
// counts the pixels that are not black, so shapes must be drawn in a visible colour over a black
// target. Render states persist between draws, so loops over cases must set or clear again
// whatever an earlier case changed. Probe coordinates assume a 640 by 480 back buffer unless a
// test binds its own target.
class Rasterization : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DrawFlat();
  }

  int CountLit(IDirect3DSurface9* target) {
    int lit = 0;
    // Masking off alpha makes a cleared pixel count as unlit whatever its alpha; the comparison
    // then adds 0 or 1 per pixel.
    for (DWORD pixel : ReadAll(target)) lit += (pixel & 0xFFFFFF) != 0;
    return lit;
  }
};

} // namespace

TEST_F(Rasterization, QuadThroughPixelCentresFillsTopLeftRule) {
  // Edges at integers pass through pixel centres: 0..4 x 0..4 are inside, row and column 5 are not.
  IDirect3DSurface9* target = MakeTarget(16, 16);
  // Binding render target 0 also resets the viewport to the whole surface, so the quad below is
  // measured in pixels of this 16 by 16 target.
  device_->SetRenderTarget(0, target);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  DrawScreenQuad(0, 0, 5, 5, 0xFFFFFFFF);
  std::vector<DWORD> pixels = ReadAll(target);
  // Columns 0 to 4 times rows 0 to 4 give 25. The count alone would also accept a block shifted by
  // one pixel, so the probes below fix its corners.
  EXPECT_EQ(CountLit(target), 25);
  EXPECT_NE(pixels[0], 0u);
  // Rows are stored top first, 16 pixels each, so row 4, column 4 is index 4 * 16 + 4 = 68.
  EXPECT_NE(pixels[4 * 16 + 4], 0u);
  EXPECT_EQ(pixels[5 * 16 + 5] & 0xFFFFFF, 0u);
}

TEST_F(Rasterization, ShiftedQuadSamplesEachTexelOnce) {
  std::vector<D3DCOLOR> texels(16);
  // Red differs in every texel (0, 16, up to 240), so no two are equal and a swapped, repeated or
  // blended texel fails the exact comparison below. Blue wraps at 256: texel 7 gets 259 & 0xFF =
  // 3.
  for (int i = 0; i < 16; ++i) texels[i] = D3DCOLOR_ARGB(0xFF, 16 * i, 255 - 16 * i, (i * 37) & 0xFF);
  device_->SetTexture(0, MakeTexture(4, 4, texels));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // Linear filtering is what makes this test sharp: only a sample exactly at a texel centre
  // returns that texel unblended, while point filtering would hide a small offset.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  IDirect3DSurface9* target = MakeTarget(4, 4, D3DFMT_A8R8G8B8);
  device_->SetRenderTarget(0, target);
  // Pixel centres lie at integers, so moving the quad by half a pixel puts them on texel centres:
  // pixel 0 is 0.5 from the left edge of a quad 4 wide, which gives 0.5 / 4 = 0.125, the middle of
  // the first of four texels.
  DrawScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
  std::vector<DWORD> pixels = ReadAll(target);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[i], texels[i]) << "pixel " << i;
}

TEST_F(Rasterization, UnshiftedQuadAveragesFourTexels) {
  device_->SetTexture(0, MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // Pixels in the first row or column sample at coordinate 0, on the texture's edge; clamping
  // keeps the opposite edge from being blended in there.
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  IDirect3DSurface9* target = MakeTarget(2, 2);
  device_->SetRenderTarget(0, target);
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFF);
  // Pixel (1,1) samples texture coordinate (0.5, 0.5): the corner where all four texels meet.
  EXPECT_TRUE(ColorNear(ReadAll(target)[3], 0x808080, 2));
}

TEST_F(Rasterization, CullModesFollowScreenWinding) {
  // Transformed triangles with identity matrices; on screen (y down), the first is clockwise.
  ColorVertex clockwise[3] = {{-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}, {-1, -1, 0.5f, 0xFFFFFFFF}};
  // Swapping the last two vertices reverses the winding but covers the same pixels, so one probe
  // position serves both triangles.
  ColorVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    DWORD Cull;
    // The cull mode names the winding that is removed, so D3DCULL_CW leaves only the
    // counter-clockwise triangle.
    bool ClockwiseDrawn, CounterClockwiseDrawn;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
  device_->SetFVF(kColorFVF);
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_CULLMODE, c.Cull);
    for (int which = 0; which < 2; ++which) {
      // Without a clear before each draw, white left by the previous triangle would make a culled
      // one look drawn.
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, which == 0 ? clockwise : counterClockwise, sizeof(ColorVertex));
      // The triangle covers the upper left half of the screen; 100/640 + 100/480 is about 0.36,
      // below 1, so this pixel is well inside it.
      bool drawn = (ReadPixel(100, 100) & 0xFFFFFF) != 0;
      EXPECT_EQ(drawn, which == 0 ? c.ClockwiseDrawn : c.CounterClockwiseDrawn)
          << "cull " << c.Cull << (which == 0 ? " clockwise" : " counter-clockwise");
    }
  }
}

TEST_F(Rasterization, TransformedGeometryIsUprightAndTransformed) {
  // A quad in the upper half of clip space (y up) lands in the top half of the target (rows top first).
  ColorVertex top[4] = {{-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFFFF0000}, {-1, 0, 0.5f, 0xFFFF0000},
                        {1, 0, 0.5f, 0xFFFF0000}};
  device_->SetFVF(kColorFVF);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, top, sizeof(ColorVertex));
  // Row 100 is at y = 1 - 2 * 100/480, about 0.58, inside the quad's 0..1; row 380 is at about
  // -0.58, below it.
  EXPECT_EQ(ReadPixel(320, 100) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(ReadPixel(320, 380) & 0xFFFFFF, 0u);
  // A world translation down by one moves it to the bottom half.
  D3DMATRIX world{};
  world._11 = world._22 = world._33 = world._44 = 1.0f;
  // Vectors are rows multiplied from the left, so translation sits in the fourth row and _42 moves
  // y: 0..1 becomes -1..0.
  world._42 = -1.0f;
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, top, sizeof(ColorVertex));
  EXPECT_EQ(ReadPixel(320, 100) & 0xFFFFFF, 0u);
  EXPECT_EQ(ReadPixel(320, 380) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Rasterization, FlatShadingTakesTheFirstVertexOfEachTriangle) {
  ScreenVertex strip[4] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0, 0, 0, 0},
                           {640, 0, 0, 1, 0xFF00FF00, 0, 0, 0, 0, 0},
                           {0, 480, 0, 1, 0xFF0000FF, 0, 0, 0, 0, 0},
                           {640, 480, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
  // The strip's triangles are vertices 0, 1, 2 and 1, 2, 3, so their first vertices are red and
  // green. Taking the last vertex instead would give blue and white. The two probes lie on either
  // side of the diagonal from the top right to the bottom left.
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device_->SetFVF(kScreenFVF);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex));
  EXPECT_EQ(ReadPixel(100, 100) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(ReadPixel(540, 380) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(Rasterization, DepthTestKeepsTheNearerSurface) {
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  // The nearer quad goes first, so the red one must be rejected by the depth test; drawn in the
  // other order, green would win even without a test.
  DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFF00FF00, 0, 0.3f);
  DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFFFF0000, 0, 0.6f);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x00FF00u);
  // 0.6 now passes against the stored 0.3. This also shows that the rejected draw wrote no depth:
  // had it stored 0.6, the comparison 0.6 > 0.6 would fail.
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
  DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFFFF0000, 0, 0.6f);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Rasterization, ViewportClipsPreTransformedVerticesWithoutMovingThem) {
  // This covers columns 100 to 299 and rows 100 to 199. Were the quad moved by the viewport's
  // origin, it would span 150 to 350 and light the probe at (260, 150).
  D3DVIEWPORT9 vp{100, 100, 200, 100, 0.0f, 1.0f};
  device_->SetViewport(&vp);
  DrawScreenQuad(50, 50, 250, 250, 0xFFFFFFFF);
  EXPECT_EQ(ReadPixel(60, 60) & 0xFFFFFF, 0u) << "outside the viewport";
  EXPECT_EQ(ReadPixel(150, 150) & 0xFFFFFF, 0xFFFFFFu) << "at its own screen position";
  EXPECT_EQ(ReadPixel(260, 150) & 0xFFFFFF, 0u) << "beyond the quad";
}

TEST_F(Rasterization, ScissorTestLimitsDraws) {
  // Right and bottom are exclusive: columns 10 to 29 and rows 20 to 39 are drawn, so the probes
  // sit on both sides of the left and right limits.
  RECT scissor{10, 20, 30, 40};
  device_->SetScissorRect(&scissor);
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  DrawFullQuad(0xFFFFFFFF);
  EXPECT_EQ(ReadPixel(10, 20) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(ReadPixel(29, 39) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(ReadPixel(30, 39) & 0xFFFFFF, 0u);
  EXPECT_EQ(ReadPixel(9, 25) & 0xFFFFFF, 0u);
}

TEST_F(Rasterization, EveryPrimitiveTypeDraws) {
  IDirect3DSurface9* target = MakeTarget(8, 8);
  device_->SetRenderTarget(0, target);
  // Pixel centres of one row and one column, and a full square, in the primitive's vertex order.
  auto at = [](float x, float y) { return ScreenVertex{x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}; };
  struct Case {
    const char* Name;
    D3DPRIMITIVETYPE Type;
    // Counts primitives, not vertices: two triangles take six vertices as a list but four as a
    // strip or fan.
    UINT Count;
    std::vector<ScreenVertex> Vertices;
    // Lines from 0.5 to 7.5 are 7 long and light 7 pixels, also when the strip breaks them at 4.5,
    // so the joint leaves no gap. The filled shapes all cover 0..4 by 0..4, which is 4 * 4 = 16
    // pixels under the top-left rule.
    int Lit;
  } cases[] = {
      {"points", D3DPT_POINTLIST, 3, {at(1, 1), at(3, 1), at(5, 1)}, 3},
      {"line list", D3DPT_LINELIST, 1, {at(0.5f, 2), at(7.5f, 2)}, 7},
      {"line strip", D3DPT_LINESTRIP, 2, {at(0.5f, 3), at(4.5f, 3), at(7.5f, 3)}, 7},
      {"triangle list", D3DPT_TRIANGLELIST, 2, {at(0, 0), at(4, 0), at(0, 4), at(4, 0), at(4, 4), at(0, 4)}, 16},
      {"triangle strip", D3DPT_TRIANGLESTRIP, 2, {at(0, 0), at(4, 0), at(0, 4), at(4, 4)}, 16},
      {"triangle fan", D3DPT_TRIANGLEFAN, 2, {at(0, 0), at(4, 0), at(4, 4), at(0, 4)}, 16},
  };
  device_->SetFVF(kScreenFVF);
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(device_->DrawPrimitiveUP(c.Type, c.Count, c.Vertices.data(), sizeof(ScreenVertex)), D3D_OK) << c.Name;
    EXPECT_EQ(CountLit(target), c.Lit) << c.Name;
  }
}

TEST_F(Rasterization, StencilMarksAndTestsOneSideOrBoth) {
  device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device_->SetRenderState(D3DRS_STENCILREF, 5);
  // With colour writes off this pass only marks the stencil, so colour seen later can come only
  // from the second pass.
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  DrawScreenQuad(-0.5f, -0.5f, 319.5f, 479.5f, 0xFFFFFFFF); // left half: stencil 5
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  // KEEP leaves the marks unchanged while they are tested. The stencil holds 5 on the left and the
  // cleared 0 on the right, so EQUAL with reference 5 passes on the left alone.
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  DrawFullQuad(0xFF00FF00);
  EXPECT_EQ(ReadPixel(100, 240) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(ReadPixel(500, 240) & 0xFFFFFF, 0u);

  // Two-sided: counter-clockwise triangles use the CCW states (here: never pass).
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  // ALWAYS and NEVER ignore the stored value, so the marks left from the first part do not matter
  // and only colour needs clearing.
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
  device_->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_NEVER);
  ScreenVertex clockwise[3] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0, 0, 0, 0}, {640, 0, 0, 1, 0xFFFF0000, 0, 0, 0, 0, 0},
                               {0, 480, 0, 1, 0xFFFF0000, 0, 0, 0, 0, 0}};
  ScreenVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
  device_->SetFVF(kScreenFVF);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
  EXPECT_EQ(ReadPixel(100, 100) & 0xFFFFFF, 0xFF0000u);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counterClockwise, sizeof(ScreenVertex));
  EXPECT_EQ(ReadPixel(100, 100) & 0xFFFFFF, 0u);
}

TEST_F(Rasterization, DepthBiasMovesDepthBeforeTheTest) {
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFF00FF00, 0, 0.5f);
  // The default function is LESSEQUAL, which would let the second quad through at equal depth and
  // hide the effect of the bias.
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFFFF0000, 0, 0.5f);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x00FF00u) << "equal depth fails LESS";
  // Render states are DWORDs, so the float is passed as its bit pattern. The quad is then tested
  // at 0.5 - 0.01 = 0.49.
  device_->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(-0.01f));
  DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFFFF0000, 0, 0.5f);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0xFF0000u) << "pulled nearer by the bias";
}

// DEPTHBIAS is added to the depth in depth-buffer units, whatever the depth format: a quad 0.01 behind the
// first is pulled in front of it by a bias of -0.013 and not by one of -0.007.
TEST_F(Rasterization, DepthBiasIsInDepthUnitsOnEveryFormat) {
  struct Case {
    D3DFORMAT Format;
    float Bias;
    // The second quad lies at 0.51: a bias of -0.007 gives 0.503, still behind 0.5, and -0.013
    // gives 0.497, in front. The margin of 0.003 is far above one step of a 16-bit depth buffer,
    // about 0.000015. A positive bias pushes the quad further back.
    bool InFront;
  } cases[] = {{D3DFMT_D16, -0.007f, false},   {D3DFMT_D16, -0.013f, true},   {D3DFMT_D24S8, -0.007f, false},
               {D3DFMT_D24S8, -0.013f, true},  {D3DFMT_D24X8, -0.007f, false}, {D3DFMT_D24X8, -0.013f, true},
               {D3DFMT_D32, -0.007f, false},   {D3DFMT_D32, -0.013f, true},   {D3DFMT_D24S8, 0.005f, false}};
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  for (const Case& c : cases) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(kWidth, kHeight, c.Format, D3DMULTISAMPLE_NONE, 0, FALSE, &depth,
                                                 nullptr),
              D3D_OK);
    device_->SetDepthStencilSurface(depth);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // The bias persists from the previous case; the reference quad must be stored at exactly 0.5.
    device_->SetRenderState(D3DRS_DEPTHBIAS, 0);
    DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFF00FF00, 0, 0.5f);
    device_->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(c.Bias));
    DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFFFF0000, 0, 0.51f);
    EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, c.InFront ? 0xFF0000u : 0x00FF00u)
        << "format " << c.Format << " bias " << c.Bias;
    // The surface is unbound first so that the device no longer holds it when the test gives up
    // its own reference.
    device_->SetDepthStencilSurface(nullptr);
    depth->Release();
  }
  device_->SetRenderState(D3DRS_DEPTHBIAS, 0);
}

// Pre-transformed vertices outside the depth range are clipped, with or without D3DRS_CLIPPING; transformed
// ones are drawn without clipping.
TEST_F(Rasterization, PreTransformedGeometryOutsideTheDepthRangeIsClippedWhateverClippingSays) {
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // ALWAYS keeps the depth comparison from rejecting anything, so a black pixel can only mean that
  // the geometry was clipped.
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  for (BOOL clipping : {TRUE, FALSE}) {
    device_->SetRenderState(D3DRS_CLIPPING, clipping);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawScreenQuad(-0.5f, -0.5f, 639.5f, 479.5f, 0xFFFF0000, 0, 1.5f);
    EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0u) << "beyond the far plane, clipping " << clipping;
    // With identity matrices w is 1, so z = 1.5 lies beyond the far plane here too. There is no
    // clear in between: the black expected with clipping on relies on the red quad having left
    // nothing.
    const ColorVertex beyond[4] = {{-1, 1, 1.5f, 0xFF00FF00}, {1, 1, 1.5f, 0xFF00FF00}, {-1, -1, 1.5f, 0xFF00FF00},
                                   {1, -1, 1.5f, 0xFF00FF00}};
    device_->SetFVF(kColorFVF);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, beyond, sizeof(ColorVertex));
    EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, clipping ? 0u : 0x00FF00u) << "transformed, clipping " << clipping;
  }
  device_->SetRenderState(D3DRS_CLIPPING, TRUE);
}

TEST_F(Rasterization, WireframeDrawsOnlyEdges) {
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  DrawScreenQuad(100, 100, 300, 300, 0xFFFFFFFF);
  // The quad's centre, (200, 200), lies on the edge shared by its two triangles, which wireframe
  // draws as well, so the inner probe is moved 50 pixels to the left.
  EXPECT_EQ(ReadPixel(150, 200) & 0xFFFFFF, 0u) << "inside, off the diagonal";
  EXPECT_EQ(ReadPixel(200, 100) & 0xFFFFFF, 0xFFFFFFu);
}
