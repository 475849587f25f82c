// A D3DX creation that fails writes null to its output, so a caller that releases what it got releases nothing.
#include <functional>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9.h"
#include "tests/platform/d3d9/d3d9_test_support.h"
#include "tests/platform/d3dx9/effect_test_support.h"
#include "tests/platform/d3dx9/image_fixtures.h"

namespace {

using D3DXCreations = DeviceTest;

// Each case gives one creation call a single reason to fail. The loop at the end then checks two
// things: the result is a failure code, and the output was overwritten with null.
TEST_F(D3DXCreations, FailedCreationsWriteNullToTheirOutput) {
  TestCacheDirectory();
  // 2 x 2 pixels of 4 bytes take 16 bytes, and the 2 x 1 image below takes 8. Both are complete
  // files, so only the shape of the second can offend a cube texture.
  const std::vector<BYTE> square = WritePng(2, 2, 4, std::vector<BYTE>(16, 0x55));
  const std::vector<BYTE> wide = WritePng(2, 1, 4, std::vector<BYTE>(8, 0x55));
  const std::vector<BYTE> truncated(square.begin(), square.begin() + square.size() / 2);
  const std::string effect = ShaderFixture("blur_ps.fx");
  const std::string missing = ProcessFolder("missing").string() + "/none.fx";
  D3DXFONT_DESCA font = {};
  font.Height = 16;
  font.Weight = FW_NORMAL;
  IDirect3DDevice9* device = device_;
  using Create = std::function<HRESULT(void** out)>;
  // The output travels as void** and each lambda casts it to the interface its function wants, so
  // one table holds textures, effects, fonts and shader buffers. The lambdas capture the locals
  // above by reference, so they must run before the test returns.
  struct Case {
    const char* What;
    Create Call;
  } cases[] = {
      {"texture from memory without a device",
       [&](void** out) {
         // The bytes are a complete image, which leaves the null device as the only reason to
         // fail.
         return D3DXCreateTextureFromFileInMemory(nullptr, square.data(), (UINT)square.size(),
                                                  reinterpret_cast<IDirect3DTexture9**>(out));
       }},
      {"texture from a truncated file",
       [&](void** out) {
         return D3DXCreateTextureFromFileInMemory(device, truncated.data(), (UINT)truncated.size(),
                                                  reinterpret_cast<IDirect3DTexture9**>(out));
       }},
      {"texture from a missing file",
       [&](void** out) {
         return D3DXCreateTextureFromFileA(device, missing.c_str(), reinterpret_cast<IDirect3DTexture9**>(out));
       }},
      {"cube texture from an image that is not square",
       [&](void** out) {
         return D3DXCreateCubeTextureFromFileInMemory(device, wide.data(), (UINT)wide.size(),
                                                      reinterpret_cast<IDirect3DCubeTexture9**>(out));
       }},
      {"cube texture from no bytes",
       [&](void** out) {
         // The pointer is good and only the length is zero, so a check for null data alone would
         // not stop this call.
         return D3DXCreateCubeTextureFromFileInMemory(device, square.data(), 0,
                                                      reinterpret_cast<IDirect3DCubeTexture9**>(out));
       }},
      {"cube texture from a missing file",
       [&](void** out) {
         return D3DXCreateCubeTextureFromFileA(device, missing.c_str(), reinterpret_cast<IDirect3DCubeTexture9**>(out));
       }},
      {"effect without a device",
       [&](void** out) {
         // The last argument declines the error buffer, so the failure has to be handled without
         // one.
         return D3DXCreateEffectFromFileA(nullptr, effect.c_str(), nullptr, nullptr, 0, nullptr,
                                          reinterpret_cast<LPD3DXEFFECT*>(out), nullptr);
       }},
      {"effect without a file name",
       [&](void** out) {
         return D3DXCreateEffectFromFileA(device, nullptr, nullptr, nullptr, 0, nullptr,
                                          reinterpret_cast<LPD3DXEFFECT*>(out), nullptr);
       }},
      {"effect from a missing file",
       [&](void** out) {
         return D3DXCreateEffectFromFileA(device, missing.c_str(), nullptr, nullptr, 0, nullptr,
                                          reinterpret_cast<LPD3DXEFFECT*>(out), nullptr);
       }},
      {"font without a description",
       [&](void** out) { return D3DXCreateFontIndirectA(device, nullptr, reinterpret_cast<ID3DXFont**>(out)); }},
      {"font without a device",
       [&](void** out) { return D3DXCreateFontIndirectA(nullptr, &font, reinterpret_cast<ID3DXFont**>(out)); }},
      {"shader without a profile",
       [&](void** out) {
         return D3DXCompileShaderFromFileA(effect.c_str(), nullptr, nullptr, "main", nullptr, 0,
                                           reinterpret_cast<LPD3DXBUFFER*>(out), nullptr, nullptr);
       }},
      {"shader from a missing file",
       [&](void** out) {
         // A profile is given here, unlike in the case above, so that the missing file is what
         // fails.
         return D3DXCompileShaderFromFileA(missing.c_str(), nullptr, nullptr, "main", "ps_2_0", 0,
                                           reinterpret_cast<LPD3DXBUFFER*>(out), nullptr, nullptr);
       }},
  };
  for (const Case& c : cases) {
    // Address 1 is a marker that is only compared, not dereferenced here. Starting from null would
    // let a function that leaves its output untouched pass the check below.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_TRUE(FAILED(c.Call(&out))) << c.What;
    EXPECT_EQ(out, nullptr) << c.What;
  }
}

} // namespace
