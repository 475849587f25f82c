// Recording a device's OpenGL calls and replaying the frame on a context of its own: the replay draws the very
// bytes the device drew, and recording leaves nothing behind when it ends.
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "platform/d3d9/gl_replay.h"
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

class GLReplayTest : public DeviceTest {
 protected:
  static constexpr UINT kSize = 64;

  void SetUp() override {
    entryBefore_ = epoxy_glDrawArrays;
    D3D9RecordGLCalls(true);
    CreateDevice(kSize, kSize);
    D3D9RecordGLCalls(false);
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer_);
    owned_.push_back(backBuffer_);
  }

  // A frame with a render-target switch, clears, blending, a scissor, a texture uploaded in the frame, drawing
  // from a vertex buffer and from application memory, indexed and not. Its programs are first built here.
  void DrawFrame(IDirect3DTexture9* drawn, IDirect3DTexture9* texture, IDirect3DVertexBuffer9* vertices) {
    IDirect3DSurface9* target = nullptr;
    drawn->GetSurfaceLevel(0, &target);
    device_->SetRenderTarget(0, target);
    target->Release();
    DrawFlat();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < 8; ++y) {
      auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < 8; ++x) row[x] = ((x + y) & 1) ? 0xFFFF8000 : 0x8000C0FF;
    }
    texture->UnlockRect(0);
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawScreenQuad(4, 4, 60, 60, 0xFFFFFFFF);

    device_->SetRenderTarget(0, backBuffer_);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0);
    device_->SetTexture(0, drawn);
    device_->SetFVF(kScreenFVF);
    device_->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->SetTexture(0, nullptr);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    const RECT scissor{0, 0, 40, 64};
    device_->SetScissorRect(&scissor);
    const ScreenVertex triangle[3] = {{10, 50, 0, 1, 0xFF00A000, 0, 0, 0, 0, 0},
                                      {60, 40, 0, 1, 0xFF00A000, 0, 0, 0, 0, 0},
                                      {30, 10, 0, 1, 0xFF00A000, 0, 0, 0, 0, 0}};
    const WORD indices[3] = {0, 1, 2};
    device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, triangle,
                                    sizeof(ScreenVertex));
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device_->SetStreamSource(0, nullptr, 0, 0);
    D3D9Finish(device_);
  }

  // Records the frame above after a set-up that makes its objects.
  std::unique_ptr<GLRecording> RecordFrame(IDirect3DSurface9*& target) {
    IDirect3DTexture9* drawn = nullptr;
    device_->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &drawn, nullptr);
    ownedTextures_.push_back(drawn);
    drawn->GetSurfaceLevel(0, &target);
    owned_.push_back(target);
    IDirect3DTexture9* texture = MakeTexture(8, 8, std::vector<D3DCOLOR>(64, 0xFFFFFFFF));
    IDirect3DVertexBuffer9* vertices = nullptr;
    device_->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFVF, D3DPOOL_MANAGED, &vertices, nullptr);
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                                  {47.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0, 0, 0},
                                  {-0.5f, 47.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1, 0, 0},
                                  {47.5f, 47.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1, 0, 0}};
    std::memcpy(data, quad, sizeof(quad));
    vertices->Unlock();
    D3D9BeginGLFrame(device_);
    DrawFrame(drawn, texture, vertices);
    std::unique_ptr<GLRecording> recording = D3D9EndGLRecording(device_);
    vertices->Release();
    return recording;
  }

  // The device's pixels of a target, as bytes in memory order (B, G, R, A).
  std::vector<uint8_t> DeviceBytes(IDirect3DSurface9* target) {
    std::vector<DWORD> pixels = ReadAll(target);
    std::vector<uint8_t> bytes(pixels.size() * 4);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
  }

  static size_t DistinctPixels(const std::vector<uint8_t>& bytes) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      uint32_t pixel;
      std::memcpy(&pixel, &bytes[i], 4);
      colours.insert(pixel);
    }
    return colours.size();
  }

  IDirect3DSurface9* backBuffer_ = nullptr;
  decltype(epoxy_glDrawArrays) entryBefore_ = nullptr;
};

TEST_F(GLReplayTest, TheReplayedFrameHasTheDevicesBytesInEveryTarget) {
  IDirect3DSurface9* target = nullptr;
  std::unique_ptr<GLRecording> recording = RecordFrame(target);
  ASSERT_NE(recording, nullptr);
  EXPECT_GT(recording->FrameCalls, 20u);
  const std::vector<uint8_t> deviceFrame = DeviceBytes(backBuffer_);
  const std::vector<uint8_t> deviceTarget = DeviceBytes(target);
  ASSERT_GE(DistinctPixels(deviceFrame), 5u) << "the frame draws a picture worth comparing";

  std::unique_ptr<GLReplay> replay = GLReplay::Create(std::move(recording));
  ASSERT_NE(replay, nullptr);
  replay->Rewind();
  replay->PlayFrame();
  EXPECT_EQ(replay->ReadTexture(D3D9GLTextureOf(backBuffer_)), deviceFrame);
  EXPECT_EQ(replay->ReadTexture(D3D9GLTextureOf(target)), deviceTarget);
  // Again from the frame's start: the frame clears what it draws on, so it draws the same bytes.
  replay->Rewind();
  replay->PlayFrame();
  EXPECT_EQ(replay->ReadTexture(D3D9GLTextureOf(backBuffer_)), deviceFrame);
  replay.reset();
  D3D9MakeCurrent(device_);
  EXPECT_EQ(DeviceBytes(backBuffer_), deviceFrame) << "the device draws on after the replay";
}

TEST_F(GLReplayTest, EndingTheRecordingPutsTheEntryPointsBack) {
  EXPECT_NE(epoxy_glDrawArrays, entryBefore_) << "recording";
  IDirect3DSurface9* target = nullptr;
  ASSERT_NE(RecordFrame(target), nullptr);
  EXPECT_EQ(epoxy_glDrawArrays, entryBefore_);
  EXPECT_EQ(D3D9EndGLRecording(device_), nullptr) << "a device is recorded once";
  DrawFlat();
  DrawFullQuad(0xFF336699);
  EXPECT_EQ(ReadPixel(10, 10), 0xFF336699u);
}

// A GL call the layer makes that the recorder does not know would be missing from every replay. The layer's
// sources name only recorded calls, buffer mapping (recorded whole at the unmap) and queries that only report.
TEST(GLRecorderTest, EveryGLCallOfTheLayerIsRecordedOrOnlyReports) {
  std::set<std::string> known = {"MapBufferRange", "UnmapBuffer", "GetIntegerv", "GetFloatv", "GetProgramiv",
                                 "GetShaderiv", "GetProgramInfoLog", "GetShaderInfoLog", "GetActiveAttrib"};
#define VEXA_KNOWN_CALL(name) known.insert(#name);
  VEXA_RECORDED_GL_CALLS(VEXA_KNOWN_CALL)
#undef VEXA_KNOWN_CALL
  const char* root = std::getenv("VEXA_SOURCE_DIR");
  const std::filesystem::path layer = std::filesystem::path(root ? root : ".") / "platform" / "d3d9";
  // The recorder and the replayer call GL for themselves.
  const std::set<std::string> ownCalls = {"gl_recorder.cpp", "gl_replay.cpp", "gl_frame_state.cpp"};
  const std::regex call(R"(\bgl([A-Z][A-Za-z0-9]*)\s*\()");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(layer)) {
    const std::string name = entry.path().filename().string();
    if (ownCalls.count(name) || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")) continue;
    ++files;
    std::ifstream file(entry.path());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (auto match = std::sregex_iterator(text.begin(), text.end(), call); match != std::sregex_iterator(); ++match) {
      EXPECT_TRUE(known.count((*match)[1].str())) << name << " calls gl" << (*match)[1].str();
    }
  }
  EXPECT_GT(files, 20u) << "the layer's sources are at " << layer;
}

} // namespace
