// bench_filters: milliseconds per filtered layer for each image filter on a 1280 x 720 layer, GPU work included
// (each measurement ends by reading the back buffer). The plain filter drawing the same layer is the reference
// every filter is compared with in the same run.
#include <chrono>
#include <cstdio>
#include <memory>

#include "base/display_settings.h"
#include "fx/fx.h"
#include "postfx/filter.h"
#include "postfx/filter_dist.h"
#include "postfx/filter_heat.h"
#include "postfx/filter_pixelate.h"
#include "postfx/filter_rgb.h"
#include "postfx/filter_scanner.h"
#include "postfx/filter_spriter.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kDraws = 20;

// Waits for the GPU by reading the back buffer.
void Finish() {
  IDirect3DSurface9* copy = nullptr;
  g_Renderer.Device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  g_Renderer.Device->GetRenderTargetData(g_Renderer.BackBuffer, copy);
  copy->Release();
}

double Milliseconds(CFilter& filter, const TFXTargetInfo& info) {
  auto draw = [&] {
    g_Renderer.BeginFrame();
    g_Renderer.BeginScene();
    filter.Run(1.0f / 60);
    filter.Draw(&g_Renderer, &info, 1.0f);
    g_Renderer.EndScene();
  };
  draw(); // the first draw builds programs and translations
  Finish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kDraws; ++i) draw();
  Finish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kDraws;
}

template <typename T>
std::unique_ptr<T> Make() {
  auto filter = std::make_unique<T>();
  filter->Init(nullptr);
  return filter;
}

// Every filter is made, measured and destroyed while the renderer and its pool exist.
void Measure() {
  const int32_t layer = g_Pool->CreateTexture(kWidth, kHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
  IDirect3DSurface9* surface = g_Pool->GetTexture(layer)->Surface;
  g_Renderer.Device->ColorFill(surface, nullptr, 0xFF8040C0);
  const RECT block = {400, 200, 880, 520};
  g_Renderer.Device->ColorFill(surface, &block, 0xFFF0F0F0);
  TFXTargetInfo info;
  info.Target = layer;

  auto scanner = Make<CFilterScanner>();
  auto pixelate = Make<CFilterPixelate>();
  pixelate->Intens = 0.8f;
  auto rgb = Make<CFilterRGB>();
  rgb->IntensX = 300;
  rgb->Random = 0.5f;
  auto dist = Make<CFilterDist>();
  dist->Intens = 1;
  for (float& var : dist->Vars) var = 0.3f;
  auto spriter = Make<CFilterSpriter>();
  spriter->SpriteTexture = g_Pool->CreateTexture(16, 16, D3DFMT_A8R8G8B8, false, true, false, 0);
  spriter->Resolution = 1;
  g_Renderer.SetRenderTarget(-1); // the heat textures take the current target's size
  auto heat = Make<CFilterHeat>();

  const double plain = Milliseconds(*Make<CFilter>(), info);
  struct {
    const char* Name;
    CFilter* Filter;
  } filters[] = {
      {"pixelate", pixelate.get()}, {"scanner", scanner.get()}, {"rgb", rgb.get()},
      {"dist", dist.get()}, {"heat", heat.get()}, {"sprites_resolution_1", spriter.get()},
  };
  std::printf("plain_filter_ms: %.3f\n", plain);
  for (const auto& filter : filters) {
    const double ms = Milliseconds(*filter.Filter, info);
    std::printf("%s_ms: %.3f\n", filter.Name, ms);
    std::printf("%s_per_plain_filter: %.2f\n", filter.Name, ms / plain);
  }
}

} // namespace

int main() {
  TDisplaySettings settings;
  settings.Width = kWidth;
  settings.Height = kHeight;
  settings.FullScreen = 0;
  if (!g_Renderer.Init(&settings, nullptr)) return 1;
  Measure();
  g_Renderer.Shutdown();
  return 0;
}
