// bench_draw_quads: the cost of one CRenderer::DrawQuad (ring lock, four vertices, draw), against the device
// drawing the same quads from one vertex buffer filled once (the draw calls alone), in the same run.
#include <chrono>
#include <cstdio>

#include "base/display_settings.h"
#include "render/renderer.h"
#include "render/vertex_formats.h"

namespace {

// Each timing covers kFrames * kQuads = 200,000 quads, the number main divides by, so the one wait
// per frame is spread over 10,000 quads.
constexpr int kQuads = 10000;
constexpr int kFrames = 20;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Waits for the GPU by reading one pixel back, so a frame's time includes its drawing.
void Finish() {
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a system-memory surface of the render target's own size and format,
  // hence the renderer's screen size here.
  g_Renderer.Device->CreateOffscreenPlainSurface(g_Renderer.ScreenWidth, g_Renderer.ScreenHeight,
                                                 D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  g_Renderer.Device->GetRenderTargetData(g_Renderer.BackBuffer, copy);
  copy->Release();
}

double RingQuads() {
  auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    g_Renderer.BeginFrame();
    g_Renderer.BeginScene();
    for (int i = 0; i < kQuads; ++i) {
      // The remainders spread the quads out and bound their corners: x reaches at most 599 + 8 =
      // 607 and y 439 + 8 = 447. Quad 1000 starts at (400, 120). PrefilledQuads has to use the
      // same formula, or the ratio would compare different fill.
      const float p0[2] = {static_cast<float>(i % 600), static_cast<float>(i % 440)};
      const float p1[2] = {p0[0] + 8, p0[1] + 8};
      g_Renderer.DrawQuad(p0, p1);
    }
    g_Renderer.EndScene();
    Finish();
  }
  return Seconds(start);
}

// The buffer is filled before the clock starts and released after it is read, so the result holds
// the draw calls, the per-frame setup and the waits, but no vertex writing.
double PrefilledQuads() {
  IDirect3DDevice9* device = g_Renderer.Device;
  IDirect3DVertexBuffer9* buffer = nullptr;
  device->CreateVertexBuffer(kQuads * 4 * sizeof(TScreenVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer,
                             nullptr);
  TScreenVertex* v = nullptr;
  buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
  for (int i = 0; i < kQuads; ++i) {
    const float x = static_cast<float>(i % 600), y = static_cast<float>(i % 440);
    // The corners go round the quad, because a triangle fan builds its two triangles from corners
    // 0, 1, 2 and 0, 2, 3.
    const float xs[4] = {x, x + 8, x + 8, x}, ys[4] = {y, y, y + 8, y + 8};
    for (int k = 0; k < 4; ++k) v[4 * i + k] = TScreenVertex{{xs[k], ys[k], 0, 1}, 0, 0xFFFFFFFF, {}, {}};
  }
  buffer->Unlock();
  auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    g_Renderer.BeginFrame();
    g_Renderer.BeginScene();
    device->SetVertexDeclaration(g_Renderer.Buffers[VF_SCREEN].Declaration);
    device->SetStreamSource(0, buffer, 0, sizeof(TScreenVertex));
    // Each quad owns four consecutive vertices: quad 3 starts at vertex 12 and uses 12 to 15.
    for (int i = 0; i < kQuads; ++i) device->DrawPrimitive(D3DPT_TRIANGLEFAN, 4 * i, 2);
    g_Renderer.EndScene();
    Finish();
  }
  double seconds = Seconds(start);
  buffer->Release();
  return seconds;
}

} // namespace

int main() {
  TDisplaySettings settings;
  settings.FullScreen = 0;
  if (!g_Renderer.Init(&settings, nullptr)) {
    std::fprintf(stderr, "bench_draw_quads: no headless device\n");
    return 1;
  }
  g_Renderer.ApplyDefaultStates();
  g_Renderer.Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  RingQuads(); // warm-up: programs compiled, buffers touched
  double ring = RingQuads();
  double prefilled = PrefilledQuads();
  // Seconds per quad times 1e9 gives nanoseconds: 0.1 s for the 200,000 quads prints 500.0.
  std::printf("draw_quad_ns_per_call: %.1f\n", ring / (kFrames * kQuads) * 1e9);
  std::printf("prefilled_draw_ns_per_call: %.1f\n", prefilled / (kFrames * kQuads) * 1e9);
  std::printf("draw_quad_vs_prefilled_ratio: %.2f\n", ring / prefilled);
  g_Renderer.Shutdown();
  return 0;
}
