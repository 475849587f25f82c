#pragma once
// Plug-in filters on a headless renderer: the tests' own plug-ins copied into the scratch folder (the show's
// "filters" folder while filters load), a layer target to draw, and the back buffer read back.
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fx/fx.h"
#include "postfx/filter.h"
#include "postfx/filter_factory.h"
#include "postfx/freeframe_plugin.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render_fixture.h"

class PluginTest : public RenderTest {
 protected:
  static constexpr int kWidth = 640, kHeight = 480; // the fixture's back buffer

  // FreeFrame plug-ins are loaded into the test's process here, where a test can look into them; the worker
  // processes are tested on their own (filter_freeframe_worker_test.cpp).
  void SetUp() override {
    RenderTest::SetUp();
    LogStart = Log().size();
    g_FreeframeHosting = TFreeframeHosting{};
    g_FreeframeHosting.InProcess = true;
  }
  void TearDown() override {
    for (void* handle : Handles) dlclose(handle);
    g_FreeframeHosting = TFreeframeHosting{};
    RenderTest::TearDown();
  }

  // Copies the built plug-in file into the scratch folder under the name as. A copy already there stays: it
  // may be loaded, and rewriting a loaded library under the loader corrupts it.
  void InstallPlugin(const std::string& file, const std::string& as = "") {
    std::filesystem::copy_file(std::string(TEST_PLUGIN_DIR) + "/" + file, Root / (as.empty() ? file : as),
                               std::filesystem::copy_options::skip_existing);
  }

  // The installed plug-in opened by the test itself, so that its state outlives the filter's use of it.
  template <typename T> T* PluginSymbol(const std::string& file, const char* symbol) {
    void* handle = dlopen((Root / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    Handles.push_back(handle);
    return reinterpret_cast<T*>(dlsym(handle, symbol));
  }

  std::unique_ptr<CFilter> Filter(const std::string& xml) {
    WriteFile("filter.xml", xml);
    return std::unique_ptr<CFilter>(CreateFilter("filter.xml"));
  }

  // A render-target layer of width x height holding pixel(x, y).
  template <typename Pixel> int32_t MakeLayer(int width, int height, Pixel pixel) {
    const int32_t target = g_Pool->CreateTexture(width, height, D3DFMT_A8R8G8B8, false, true, false, 0);
    const int32_t staging =
        g_Pool->CreateTexture(width, height, D3DFMT_A8R8G8B8, false, false, false, kTextureSystemMemory);
    CTexture* copy = g_Pool->GetTexture(staging);
    TLockedRect rect;
    if (target < 0 || !copy || !copy->Lock(&rect)) return -1;
    for (int y = 0; y < height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<char*>(rect.Bits) + y * rect.Pitch);
      for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
    }
    copy->Unlock();
    g_Renderer.Device->UpdateSurface(copy->Surface, nullptr, g_Pool->GetTexture(target)->Surface, nullptr);
    g_Pool->ReleaseTexture(staging);
    return target;
  }

  // The back buffer cleared to background, the layer drawn through filter, and read back.
  std::vector<D3DCOLOR> DrawLayer(CFilter* filter, int32_t layer, D3DCOLOR background, int32_t blend = 0,
                                  float layerAlpha = 1.0f) {
    g_Renderer.SetRenderTarget(-1);
    g_Renderer.Clear(true, false, background, 1.0f);
    g_Renderer.BeginScene();
    TFXTargetInfo info;
    info.Target = layer;
    info.Blend = blend;
    filter->Draw(&g_Renderer, &info, layerAlpha);
    g_Renderer.EndScene();
    return ReadPixels(g_Renderer.BackBuffer, kWidth, kHeight);
  }

  // The log since the renderer started.
  std::string NewLog() const { return Log().substr(LogStart); }

  std::vector<void*> Handles;
  size_t LogStart = 0;
};

// A colour for every pixel of the back buffer: red and green from x and y, blue from their high bits.
inline uint32_t Pattern(int x, int y) {
  return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t(0x80 | x >> 8 | (y >> 8) << 2);
}
