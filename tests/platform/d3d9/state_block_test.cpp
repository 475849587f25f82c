// State blocks: recording, Apply, Capture and the predefined kinds; the GL state cache.
#include "platform/d3d9/d3d9_ext.h"
#include "tests/platform/d3d9/d3d9_test_support.h"

using StateBlocks = DeviceTest;

// The block is checked in two steps: after EndStateBlock the device must still show the old
// values, and after Apply it must show the recorded ones. States the recording never touched must
// survive Apply.
TEST_F(StateBlocks, RecordingKeepsOnlyWhatWasSetAndLeavesTheDeviceAlone) {
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x11111111);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x22);
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  // Recordings do not nest. The refused second call must leave the first one running, because the
  // states set below still end up in its block.
  EXPECT_EQ(device_->BeginStateBlock(), D3DERR_INVALIDCALL);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x33333333);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x44444444); // the last value wins
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device_->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(device_->EndStateBlock(&block), D3D_OK);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
  EXPECT_EQ(value, 0x11111111u) << "recording does not change the device";
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));

  // ALPHAREF was 0x22 when the recording began and is moved to 0x55 here, so a block that had
  // wrongly stored the whole device would put 0x22 back and be noticed.
  device_->SetRenderState(D3DRS_ALPHAREF, 0x55);
  ASSERT_EQ(block->Apply(), D3D_OK);
  device_->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
  EXPECT_EQ(value, 0x44444444u);
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_ADD));
  device_->GetSamplerState(2, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
  device_->GetRenderState(D3DRS_ALPHAREF, &value);
  EXPECT_EQ(value, 0x55u) << "states the block does not hold stay as they are";
  block->Release();
}

// Setting null during a recording is a value to store, not the absence of one. If the block
// treated null as "nothing recorded", Apply would leave the texture bound.
TEST_F(StateBlocks, TexturesAndShadersSetToNoneAreRecorded) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFFFFFF});
  device_->BeginStateBlock();
  device_->SetTexture(0, nullptr);
  device_->SetPixelShader(nullptr);
  IDirect3DStateBlock9* block = nullptr;
  device_->EndStateBlock(&block);
  device_->SetTexture(0, texture);
  block->Apply();
  // Starts as a non-null pointer so that a GetTexture which leaves its output unwritten cannot
  // pass for an unbound stage.
  IDirect3DBaseTexture9* bound = texture;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  block->Release();
}

// Capture re-reads the device for the states already in the block and adds no new ones. FOGCOLOR
// is held and AMBIENT is not, so only the first may come back after both are zeroed.
TEST_F(StateBlocks, CaptureRefreshesOnlyTheHeldStatesAndNotWhileRecording) {
  device_->BeginStateBlock();
  device_->SetRenderState(D3DRS_FOGCOLOR, 0x123456);
  IDirect3DStateBlock9* block = nullptr;
  device_->EndStateBlock(&block);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xABCDEF);
  device_->SetRenderState(D3DRS_AMBIENT, 0x777777);
  // Replaces the recorded 0x123456 with the current 0xABCDEF. AMBIENT is 0x777777 at this moment
  // and must not be picked up.
  ASSERT_EQ(block->Capture(), D3D_OK);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0);
  device_->SetRenderState(D3DRS_AMBIENT, 0);
  block->Apply();
  DWORD fog = 0, ambient = 0;
  device_->GetRenderState(D3DRS_FOGCOLOR, &fog);
  device_->GetRenderState(D3DRS_AMBIENT, &ambient);
  EXPECT_EQ(fog, 0xABCDEFu);
  EXPECT_EQ(ambient, 0u);
  device_->BeginStateBlock();
  EXPECT_EQ(block->Capture(), D3DERR_INVALIDCALL);
  // The recording opened for the refusal check still has to be closed. That yields a block without
  // any states, which the caller owns and must release like the others.
  IDirect3DStateBlock9* empty = nullptr;
  device_->EndStateBlock(&empty);
  empty->Release();
  block->Release();
}

// The block is created before anything is changed, so it holds the fixture's starting state. The
// expected values further down are therefore the defaults: an identity view, CCW culling, MODULATE
// on stage 0 and an FVF of 0.
TEST_F(StateBlocks, AllStateBlockRestoresTheDevice) {
  IDirect3DStateBlock9* all = nullptr;
  ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
  D3DMATRIX view{};
  view._11 = 2.0f;
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
  device_->SetFVF(kScreenFVF);
  all->Apply();
  D3DMATRIX restored;
  device_->GetTransform(D3DTS_VIEW, &restored);
  EXPECT_EQ(restored._11, 1.0f);
  DWORD value = 0, fvf = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  device_->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0u);
  all->Release();
}

// The render target is not part of a state block, so SetRenderTarget acts at once even between
// Begin and End. The block is never applied, so the 128 x 128 viewport and the scissor can only
// come from the call itself.
TEST_F(StateBlocks, SetRenderTargetResetsTheViewportEvenWhileRecording) {
  IDirect3DSurface9* target = MakeTarget(128, 128);
  device_->BeginStateBlock();
  device_->SetRenderTarget(0, target);
  IDirect3DStateBlock9* block = nullptr;
  device_->EndStateBlock(&block);
  D3DVIEWPORT9 vp;
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 128u);
  EXPECT_EQ(vp.Height, 128u);
  EXPECT_EQ(vp.MinZ, 0.0f);
  EXPECT_EQ(vp.MaxZ, 1.0f);
  RECT scissor;
  device_->GetScissorRect(&scissor);
  EXPECT_EQ(scissor.right, 128);
  block->Release();
}

// Checks the applied states through rendered pixels rather than getters, which shows that Apply
// also reaches the state used for drawing.
TEST_F(StateBlocks, AppliedBlockDrawsLikeTheCallsItRecorded) {
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->BeginStateBlock();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // The alpha argument defaults to the texture, so it is pointed at the vertex colour to let the
  // quad's 0x40 alpha drive the blend.
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  IDirect3DStateBlock9* block = nullptr;
  device_->EndStateBlock(&block);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  block->Apply();
  DrawFullQuad(0x4000FF00);
  // Source alpha is 0x40, or 64/255. Green gives 255 * 64/255 = 64 (0x40), and the red background
  // keeps 255 * 191/255 = 191 (0xBF), hence 0xBF4000 with one step of rounding allowed.
  EXPECT_TRUE(ColorNear(ReadPixel(320, 240), 0xBF4000, 1));
  block->Release();
}

TEST_F(StateBlocks, RepeatedDrawsMakeNoRedundantGLCalls) {
  // Direct3D 9 puts pixel centres at whole coordinates, so edges at -0.5, 639.5 and 479.5 cover
  // 640 x 480 pixels exactly.
  ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                          {639.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0, 0, 0},
                          {-0.5f, 479.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1, 0, 0},
                          {639.5f, 479.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1, 0, 0}};
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr),
            D3D_OK);
  void* data = nullptr;
  buffer->Lock(0, 0, &data, 0);
  std::memcpy(data, quad, sizeof(quad));
  buffer->Unlock();
  device_->SetTexture(0, MakeTexture(1, 1, {0xFF808080}));
  device_->SetFVF(kScreenFVF);
  device_->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
  // This draw brings the GL state up to date and is left out of the count. Without it, the
  // first-time setup would be charged to the measured draw.
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  uint64_t before = D3D9GLCallCount(device_);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW); // same values as before: nothing to do
  D3DMATRIX world;
  device_->GetTransform(D3DTS_WORLD, &world);
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetTransform(D3DTS_PROJECTION, &world); // the identity, as it was
  D3DVIEWPORT9 viewport;
  device_->GetViewport(&viewport);
  device_->SetViewport(&viewport);
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  EXPECT_EQ(D3D9GLCallCount(device_) - before, 1u) << "only the draw itself";
  // GL calls of a draw after one render state is set.
  auto drawAfter = [&](D3DRENDERSTATETYPE state, DWORD value) {
    // Read before the state is set, so GL calls made by SetRenderState itself count as well as
    // those put off until the draw.
    const uint64_t start = D3D9GLCallCount(device_);
    device_->SetRenderState(state, value);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    return D3D9GLCallCount(device_) - start;
  };
  EXPECT_EQ(drawAfter(D3DRS_ALPHAREF, 0x40), 2u) << "the constants upload and the draw";
  EXPECT_EQ(drawAfter(D3DRS_TEXTUREFACTOR, 0xFF00FF00), 1u) << "no stage reads the texture factor: only the draw";
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  // Switching COLORARG2 to the factor may cost GL calls of its own. This uncounted draw absorbs
  // them, so the next measurement sees only the change of factor.
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  EXPECT_EQ(drawAfter(D3DRS_TEXTUREFACTOR, 0xFF0000FF), 2u) << "the factor's upload and the draw";
  EXPECT_EQ(drawAfter(D3DRS_TEXTUREFACTOR, 0xFF0000FF), 1u) << "the same factor again: only the draw";
  // The device holds a reference to a bound stream, so the buffer is unbound before the test drops
  // its own.
  device_->SetStreamSource(0, nullptr, 0, 0);
  buffer->Release();
}
