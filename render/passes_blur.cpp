// The blur passes: radial, box (fixed-function, doubling offsets) and the shader blurs at 128 x 128.
#include "render/pass_states.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render/vertex_formats.h"

namespace {

// A viewport-covering quad whose two texture sets sample (dx, dy) pixels to either side; the diffuse alpha 0x80
// weights them half and half.
void DrawOffsetPair(CRenderer* renderer, float dx, float dy) {
  auto* v = static_cast<TScreenVertex*>(renderer->LockVertices(VF_SCREEN, 4));
  if (!v) return;
  const float left = renderer->Viewport.left - 0.5f, top = renderer->Viewport.top - 0.5f;
  const float right = renderer->Viewport.right - 0.5f, bottom = renderer->Viewport.bottom - 0.5f;
  const float width = static_cast<float>(renderer->Viewport.right - renderer->Viewport.left);
  const float height = static_cast<float>(renderer->Viewport.bottom - renderer->Viewport.top);
  const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
  const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    v[i] = TScreenVertex{{xs[i], ys[i], 0.0f, 1.0f}, 0.0f, 0x80FFFFFF, {}, {}};
    v[i].Tex0[0] = us[i] + dx / width;
    v[i].Tex0[1] = vs[i] + dy / height;
    v[i].Tex1[0] = us[i] - dx / width;
    v[i].Tex1[1] = vs[i] - dy / height;
  }
  renderer->UnlockVertices(VF_SCREEN);
  renderer->DrawLocked(VF_SCREEN, D3DPT_TRIANGLEFAN, 2);
}

// Work target sourceIndex laid over tex at alpha, its own alpha ignored.
void LayOver(CRenderer* renderer, int32_t tex, int sourceIndex, D3DCOLOR factor) {
  IDirect3DDevice9* device = renderer->Device;
  renderer->SetRenderTarget(tex);
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(GetWorkTarget(sourceIndex), 0);
  NoDepth(device);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
  BlendOver(device);
  AlphaFromFactor(device);
  renderer->DrawFullscreenQuad();
}

// One direction of the shader blur: tex into work target 5 at 128 x 128 through the effect, then back over tex.
void PassBlurDirection(CRenderer* renderer, int32_t tex, float alpha, int effect) {
  renderer->SetRenderTarget(GetWorkTarget(WORK_TARGET_BLUR_A));
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(tex, 0);
  DrawWithBuiltinEffect(effect, DrawSmallQuad, renderer);
  LayOver(renderer, tex, WORK_TARGET_BLUR_A, AlphaFactor(alpha));
}

} // namespace

void PassRadialBlur(CRenderer* renderer, int32_t tex, float size, float alpha, int steps, const float center[2]) {
  IDirect3DDevice9* device = renderer->Device;
  const CTexture* texture = g_Pool->GetTexture(tex);
  const CTexture* copy = g_Pool->GetTexture(GetWorkTarget(WORK_TARGET_COPY));
  if (!texture || !copy) return;
  if (size < 1.0f) size = 1.0f;
  const float w = static_cast<float>(texture->Width), h = static_cast<float>(texture->Height);
  const float uv0[2] = {0.0f, 0.0f};
  const float uv1[2] = {w / static_cast<float>(copy->Width), h / static_cast<float>(copy->Height)};

  renderer->SetRenderTarget(tex);
  renderer->ApplyDefaultStates();
  AlphaFromFactor(device);
  BlendOver(device);
  renderer->SetStageFilter(0, true);
  g_Pool->BindTexture(copy->Id, 0);
  if (steps <= 0) return;
  const float step = (size - 1.0f) / static_cast<float>(steps);

  const RECT rect = {0, 0, texture->Width, texture->Height};
  float s = 1.0f;
  for (int i = 0; i < steps; ++i) {
    renderer->EndScene();
    device->StretchRect(texture->Surface, &rect, copy->Surface, &rect, D3DTEXF_POINT);
    renderer->BeginScene();
    // The copy grows s pixels on every side, shifted so that the centre point stays where it is.
    const float cx = w / 2 + 2 * (0.5f - center[0]) * s;
    const float cy = h / 2 + 2 * (0.5f - center[1]) * s;
    device->SetRenderState(D3DRS_TEXTUREFACTOR, AlphaFactor(alpha));
    const float p0[2] = {cx - w / 2 - s, cy - h / 2 - s}, p1[2] = {cx + w / 2 + s, cy + h / 2 + s};
    renderer->DrawQuadUV(p0, p1, uv0, uv1);
    s += step;
  }
}

void PassBoxBlur(CRenderer* renderer, int32_t tex, float radius) {
  IDirect3DDevice9* device = renderer->Device;
  const int32_t half = GetWorkTarget(WORK_TARGET_BOX_HALF);
  renderer->SetRenderTarget(tex);
  renderer->ApplyDefaultStates();
  NoDepth(device);
  BlendOver(device);
  // Stage 0 takes the first sample, stage 1 averages it with the second by the diffuse alpha.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  StageColor(device, 1, D3DTOP_BLENDDIFFUSEALPHA, D3DTA_CURRENT, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  g_Pool->BindTexture(half, 0);
  g_Pool->BindTexture(half, 1);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);

  const int n = static_cast<int>(radius);
  if (n <= 1) return;
  int prev = 1;
  for (int d = 1;; d *= 2) {
    // The last step overshoots n; it is weakened in proportion to how far.
    if (d >= n) device->SetRenderState(D3DRS_TEXTUREFACTOR, (0x80u - (d - n) * 128 / prev) << 24 | 0xFFFFFF);
    CopyTexture(renderer, tex, half);
    DrawOffsetPair(renderer, static_cast<float>(d), 0.0f);
    DrawOffsetPair(renderer, 0.0f, static_cast<float>(d));
    if (d >= n) break;
    prev = d;
  }
}

void PassBoxBlurPS(CRenderer* renderer, int32_t tex, float alpha) {
  renderer->ApplyDefaultStates();
  renderer->SetRenderTarget(GetWorkTarget(WORK_TARGET_BLUR_A));
  g_Pool->BindTexture(tex, 0);
  DrawWithBuiltinEffect(BUILTIN_BLURX, DrawFullscreen, renderer);

  renderer->SetRenderTarget(GetWorkTarget(WORK_TARGET_BLUR_B));
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(GetWorkTarget(WORK_TARGET_BLUR_A), 0);
  DrawWithBuiltinEffect(BUILTIN_BLURY, DrawFullscreen, renderer);

  // Alpha x 306, saturated: the blur shows fully from alpha 0.83 on.
  uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(alpha * 306.0f));
  if (byte > 255) byte = 255;
  LayOver(renderer, tex, WORK_TARGET_BLUR_B, byte << 24);
}

void PassBlurHorz(CRenderer* renderer, int32_t tex, float alpha) {
  PassBlurDirection(renderer, tex, alpha, BUILTIN_BLURX);
}

void PassBlurVert(CRenderer* renderer, int32_t tex, float alpha) {
  PassBlurDirection(renderer, tex, alpha, BUILTIN_BLURY);
}
