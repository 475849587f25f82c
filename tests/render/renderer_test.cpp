/*
 * Checks the renderer through its public state and through pixels read back from the back buffer.
 * The tests cover start and shutdown, switching render targets, the shared vertex and index rings,
 * and two quad-drawing calls. Drawing tests go through BeginFrame, Clear, BeginScene, the draw and
 * EndScene, and read the pixels only after that.
 */
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader_constants.h"
#include "render/texture.h"
#include "render/vertex_formats.h"
#include "render_fixture.h"

using RendererTest = RenderTest;

// A target id of -1 stands for the back buffer, so the viewport has the fixture's 640 by 480. The
// explicit shutdowns here are followed by a further one in the fixture's TearDown.
TEST_F(RendererTest, StartsOnTheBackBufferWithAWholeViewport) {
  EXPECT_EQ(g_Renderer.CurrentTarget, -1);
  EXPECT_EQ(g_Renderer.Viewport.right, 640);
  EXPECT_EQ(g_Renderer.Viewport.bottom, 480);
  EXPECT_FLOAT_EQ(g_Renderer.Aspect, 640.0f / 480.0f);
  EXPECT_NE(g_Renderer.OffscreenDepth, nullptr);
  EXPECT_NE(g_Renderer.DefaultStates, nullptr);
  g_Renderer.Shutdown();
  g_Renderer.Shutdown(); // twice is harmless
  EXPECT_FALSE(g_Renderer.Created);
}

TEST_F(RendererTest, SwitchingTargetsSetsSizeConstantsAndKeepsTheSceneState) {
  int target = g_Pool->CreateTexture(128, 128, D3DFMT_A8R8G8B8, false, true, false, 0);
  g_Renderer.BeginScene();
  g_Renderer.SetRenderTarget(target);
  EXPECT_TRUE(g_Renderer.InScene) << "closed and reopened around the switch";
  EXPECT_EQ(g_Renderer.TargetWidth, 128);
  // Constants 0 and 1 hold the inverse width and height of the current target: 1 / 128 =
  // 0.0078125.
  EXPECT_FLOAT_EQ(ShaderConstantData(0)[0], 0.0078125f);
  EXPECT_FLOAT_EQ(ShaderConstantData(1)[0], 0.0078125f);
  g_Renderer.EndScene();

  // The false width serves as a probe: a real switch would copy 64 into TargetWidth, so a value
  // still at 128 shows that the call returned early.
  g_Pool->GetTexture(target)->Width = 64; // switching to the current id again does nothing
  g_Renderer.SetRenderTarget(target);
  EXPECT_EQ(g_Renderer.TargetWidth, 128);
  EXPECT_FALSE(g_Renderer.InScene);

  g_Renderer.SetRenderTarget(-1);
  EXPECT_EQ(g_Renderer.TargetWidth, 640);
  EXPECT_FLOAT_EQ(ShaderConstantData(1)[0], 1.0f / 480.0f);
}

// Requests are placed one after another until one would reach the capacity, which sends it back to
// the start. BeginFrame also rewinds. A request that is itself as large as the capacity makes the
// buffer grow to the request plus 100.
TEST_F(RendererTest, VertexRingsGrowWrapAndRewind) {
  TDynamicBuffer& screen = g_Renderer.Buffers[VF_SCREEN];
  EXPECT_EQ(screen.Capacity, 5000u);
  const float p0[2] = {0, 0}, p1[2] = {8, 8};
  g_Renderer.DrawQuad(p0, p1);
  g_Renderer.DrawQuad(p0, p1);
  // A quad takes four vertices, so the first fills 0 to 3 and the second starts at 4.
  EXPECT_EQ(screen.LastStart, 4u) << "the second quad follows the first";
  g_Renderer.BeginFrame();
  g_Renderer.DrawQuad(p0, p1);
  EXPECT_EQ(screen.LastStart, 0u);

  g_Renderer.BeginFrame();
  ASSERT_NE(g_Renderer.LockVertices(VF_SCREEN, 4000), nullptr);
  g_Renderer.UnlockVertices(VF_SCREEN);
  // Position is 4000 here, and 4000 + 1000 = 5000 is not below the capacity, so the block starts
  // at 0 and leaves Position at 1000.
  ASSERT_NE(g_Renderer.LockVertices(VF_SCREEN, 1000), nullptr); // would end exactly at the capacity: wraps
  g_Renderer.UnlockVertices(VF_SCREEN);
  EXPECT_EQ(screen.LastStart, 0u);
  EXPECT_EQ(screen.Position, 1000u);

  ASSERT_NE(g_Renderer.LockVertices(VF_SCREEN, 5000), nullptr); // exactly the capacity grows it
  g_Renderer.UnlockVertices(VF_SCREEN);
  EXPECT_EQ(screen.Capacity, 5100u);
  EXPECT_NE(Log().find("INF: uNumVertex(5000) > LockVertexBuffer(5000), growing buffer\n"), std::string::npos);

  ASSERT_NE(g_Renderer.LockIndices(6000), nullptr); // larger than the index ring: it grows instead of overrunning
  g_Renderer.UnlockIndices();
  EXPECT_EQ(g_Renderer.Indices.Capacity, 6100u);
  EXPECT_NE(Log().find("INF: uNumIndex(6000) > LockIndexBuffer(5000), growing buffer\n"), std::string::npos);
}

// Draws a texture of exactly the back buffer's size and expects every pixel to come back
// unchanged. Neighbouring texels differ, so a shift of half a texel would blend them under linear
// filtering and be counted as wrong.
TEST_F(RendererTest, FullscreenQuadSamplesEveryTexelOnce) {
  IDirect3DDevice9* device = g_Renderer.Device;
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(640, 480, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT rect;
  ASSERT_EQ(texture->LockRect(0, &rect, nullptr, 0), D3D_OK);
  // Texel (3, 5), for example, gets red 3, green 5 and blue 3 ^ 5 = 6.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      reinterpret_cast<D3DCOLOR*>(static_cast<char*>(rect.pBits) + y * rect.Pitch)[x] =
          D3DCOLOR_ARGB(255, x & 255, y & 255, (x ^ y) & 255);
  texture->UnlockRect(0);

  g_Renderer.BeginFrame();
  g_Renderer.Clear(true, true, 0, 1.0f);
  g_Renderer.BeginScene();
  g_Renderer.ApplyDefaultStates(); // linear filtering: only exact texel centres give exact colours
  device->SetTexture(0, texture);
  g_Renderer.DrawFullscreenQuad();
  g_Renderer.EndScene();
  std::vector<D3DCOLOR> pixels = ReadPixels(g_Renderer.BackBuffer, 640, 480);
  ASSERT_EQ(pixels.size(), 640u * 480u);
  int wrong = 0;
  // Alpha is masked off, so only the three colour channels count.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if ((pixels[y * 640 + x] & 0xFFFFFF) != (D3DCOLOR_ARGB(255, x & 255, y & 255, (x ^ y) & 255) & 0xFFFFFF)) ++wrong;
  EXPECT_EQ(wrong, 0);
  // The device holds its own reference to a bound texture, so it is unbound before the test drops
  // its reference.
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(RendererTest, ColorQuadBlendsOverTheTarget) {
  g_Renderer.BeginFrame();
  g_Renderer.Clear(true, true, D3DCOLOR_XRGB(0, 0, 255), 1.0f);
  g_Renderer.BeginScene();
  // Direct3D 9 puts pixel centres on whole numbers, so edges at 9.5 and 19.5 cover pixels 10 to 19
  // on both axes.
  const float p0[2] = {9.5f, 9.5f}, p1[2] = {19.5f, 19.5f};
  g_Renderer.DrawColorQuad(p0, p1, D3DCOLOR_ARGB(128, 255, 0, 0), 0.5f);
  g_Renderer.EndScene();
  std::vector<D3DCOLOR> pixels = ReadPixels(g_Renderer.BackBuffer, 640, 480);
  ASSERT_EQ(pixels.size(), 640u * 480u);
  auto at = [&](int x, int y) { return pixels[y * 640 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(5, 5), 0x0000FFu) << "outside the quad";
  D3DCOLOR inside = at(15, 15);
  // Source alpha is 128 / 255: red becomes 255 * 128 / 255 = 128, and the blue background keeps
  // 255 * 127 / 255 = 127. The tolerance of 1 allows for rounding in the blend.
  EXPECT_NEAR((inside >> 16) & 255, 128, 1);
  EXPECT_NEAR(inside & 255, 127, 1);
  EXPECT_EQ(at(10, 10), inside) << "first pixel inside";
  EXPECT_EQ(at(20, 20), 0x0000FFu) << "past the quad's edge";
}
