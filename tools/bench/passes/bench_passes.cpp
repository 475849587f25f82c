// bench_passes: milliseconds per call of each built-in pass on a 1280 x 720 layer, GPU work included (each
// measurement ends by reading a pixel back). The plain full-screen copy of the layer is the reference every pass
// is compared with in the same run. The pixel and mip-map glows are also compared with the same work written
// directly in OpenGL (goal: at most 1.2 times its time).
#include <chrono>
#include <cstdio>
#include <cstring>

#include "base/display_settings.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "raw_gl_glow.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kCalls = 20;
constexpr uint32_t kLayerColor = 0xFF8040C0;

// Waits for the GPU by reading the layer back.
void Finish(int32_t layer) {
  IDirect3DSurface9* copy = nullptr;
  g_Renderer.Device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  g_Renderer.Device->GetRenderTargetData(g_Pool->GetTexture(layer)->Surface, copy);
  copy->Release();
}

template <typename Pass>
double Milliseconds(int32_t layer, Pass pass) {
  pass(); // the first call builds programs and translations
  Finish(layer);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) {
    g_Renderer.BeginFrame();
    g_Renderer.BeginScene();
    pass();
    g_Renderer.EndScene();
  }
  Finish(layer);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kCalls;
}

} // namespace

int main() {
  // The direct-OpenGL reference runs first, on its own context, which it closes before the device starts.
  const TRawGlowTimes raw = RawGLGlowMilliseconds(kWidth, kHeight, kLayerColor, kCalls);
  TDisplaySettings settings;
  settings.Width = kWidth;
  settings.Height = kHeight;
  settings.FullScreen = 0;
  if (!g_Renderer.Init(&settings, nullptr)) return 1;
  CRenderer* r = &g_Renderer;
  const int32_t layer = g_Pool->CreateTexture(kWidth, kHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
  const int32_t sprite = g_Pool->CreateTexture(16, 16, D3DFMT_A8R8G8B8, false, true, false, 0);
  r->Device->ColorFill(g_Pool->GetTexture(layer)->Surface, nullptr, kLayerColor);
  const float centre[2] = {0.5f, 0.5f};
  float u = 0, v = 0;

  const double copy = Milliseconds(layer, [&] {
    r->SetRenderTarget(layer);
    r->ApplyDefaultStates();
    g_Pool->BindTexture(GetWorkTarget(WORK_TARGET_BOX_HALF), 0);
    r->DrawFullscreenQuad();
  });
  struct {
    const char* Name;
    double Ms;
  } results[] = {
      {"radial_blur_12_steps", Milliseconds(layer, [&] { PassRadialBlur(r, layer, 40.0f, 0.5f, 12, centre); })},
      {"box_blur_radius_24", Milliseconds(layer, [&] { PassBoxBlur(r, layer, 24.0f); })},
      {"box_blur_ps", Milliseconds(layer, [&] { PassBoxBlurPS(r, layer, 0.5f); })},
      {"blur_horz", Milliseconds(layer, [&] { PassBlurHorz(r, layer, 0.5f); })},
      {"blur_vert", Milliseconds(layer, [&] { PassBlurVert(r, layer, 0.5f); })},
      {"glow_mipmap", Milliseconds(layer, [&] { PassGlowMipMap(r, layer, 0.5f); })},
      {"glow_pixel", Milliseconds(layer, [&] { PassGlowPixel(r, layer, 0.5f); })},
      {"glow_psycho", Milliseconds(layer, [&] { PassGlowPsycho(r, layer, 0.5f); })},
      {"shrink", Milliseconds(layer, [&] { PassShrink(r, layer, 0.25f, &u, &v); })},
      {"pixel_sprites_density_1", Milliseconds(layer, [&] { PassPixelSprites(r, layer, sprite, 1.0f, 2, 12, &u, &v); })},
      {"feedback_save_and_draw", Milliseconds(layer, [&] {
         PassSaveFeedback(r, layer);
         PassDrawFeedback(r, layer, 0.5f);
       })},
  };
  std::printf("fullscreen_copy_ms: %.3f\n", copy);
  for (const auto& result : results) {
    std::printf("%s_ms: %.3f\n", result.Name, result.Ms);
    std::printf("%s_per_fullscreen_copy: %.2f\n", result.Name, result.Ms / copy);
  }
  for (const auto& result : results) {
    const bool pixel = std::strcmp(result.Name, "glow_pixel") == 0, mipMap = std::strcmp(result.Name, "glow_mipmap") == 0;
    const double reference = pixel ? raw.Pixel : mipMap ? raw.MipMap : 0;
    if (reference <= 0) continue;
    std::printf("raw_gl_%s_ms: %.3f\n", result.Name, reference);
    std::printf("%s_per_raw_gl: %.2f\n", result.Name, result.Ms / reference);
  }
  g_Renderer.Shutdown();
  return 0;
}
