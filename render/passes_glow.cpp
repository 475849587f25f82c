// The glow passes: the bright parts of a layer, blurred, added back over it.
#include "render/pass_states.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render/vertex_formats.h"

// Extracts the bright parts into a work target, blurs them there and adds them to the layer, with
// intensity as the strength.
void PassGlowMipMap(CRenderer* renderer, int32_t tex, float intensity) {
  IDirect3DDevice9* device = renderer->Device;
  const int32_t half = GetWorkTarget(WORK_TARGET_GLOW_HALF);
  renderer->SetRenderTarget(half);
  renderer->ApplyDefaultStates();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  NoDepth(device);
  // The grey 0x80 is the threshold of about 0.5 that stage 0 subtracts; the alpha of 0xFF leaves
  // the texture's alpha unchanged in stage 3.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
  for (DWORD stage = 0; stage < 3; ++stage) StageAlpha(device, stage, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
  StageAlpha(device, 3, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE);
  // 16 x max(c - 0.5, 0) x c per channel: only the bright parts survive.
  StageColor(device, 0, D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_TFACTOR);
  StageColor(device, 1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
  // Two fourfold steps make up the 16: for c = 0.6, about 0.06 becomes 0.24 and then 0.96.
  StageColor(device, 2, D3DTOP_MODULATE4X, D3DTA_CURRENT, D3DTA_DIFFUSE);
  StageColor(device, 3, D3DTOP_MODULATE4X, D3DTA_CURRENT, D3DTA_DIFFUSE);
  for (DWORD stage = 0; stage < 4; ++stage) {
    // The quad carries one texture set; every stage reads the same texel of the source from it.
    device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    g_Pool->BindTexture(tex, static_cast<int>(stage));
  }
  renderer->DrawFullscreenQuad();
  // The default states do not switch off stages 2 and 3. Left on, they would follow the two stages
  // PassBoxBlur uses and brighten its result.
  for (int stage = 1; stage < 4; ++stage) renderer->DisableStage(stage);

  // Radius 24 gives offsets of 1, 2, 4, 8, 16 and 32 pixels. The last overshoots by 8, so its
  // alpha drops from 0x80 to 128 - 8 * 128 / 16 = 64.
  PassBoxBlur(renderer, half, 24.0f);

  renderer->SetRenderTarget(tex);
  renderer->ApplyDefaultStates();
  device->SetRenderState(D3DRS_TEXTUREFACTOR, AlphaFactor(intensity));
  AlphaFromFactor(device);
  BlendAdd(device);
  g_Pool->BindTexture(half, 0);
  renderer->DrawFullscreenQuad();
}

// Does the work with two effects at 128 x 128, the second reading what the first drew, and
// stretches the outcome over the layer.
void PassGlowPixel(CRenderer* renderer, int32_t tex, float intensity) {
  IDirect3DDevice9* device = renderer->Device;
  renderer->ApplyDefaultStates();
  renderer->SetRenderTarget(GetWorkTarget(WORK_TARGET_GLOW_A));
  g_Pool->BindTexture(tex, 0);
  DrawWithBuiltinEffect(BUILTIN_BLURX_GLOW, DrawSmallQuad, renderer);

  renderer->SetRenderTarget(GetWorkTarget(WORK_TARGET_GLOW_B));
  g_Pool->BindTexture(GetWorkTarget(WORK_TARGET_GLOW_A), 0);
  DrawWithBuiltinEffect(BUILTIN_BLURY, DrawSmallQuad, renderer);

  renderer->ApplyDefaultStates();
  renderer->SetRenderTarget(tex);
  g_Pool->BindTexture(GetWorkTarget(WORK_TARGET_GLOW_B), 0);
  NoDepth(device);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, AlphaFactor(intensity));
  BlendAdd(device);
  // Multiplies intensity by the blurred texture's alpha, so transparent areas add no glow;
  // PassGlowMipMap uses intensity alone.
  StageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE);
  renderer->DrawFullscreenQuad();
}

void PassGlowPsycho(CRenderer* renderer, int32_t tex, float intensity) {
  IDirect3DDevice9* device = renderer->Device;
  const CTexture* texture = g_Pool->GetTexture(tex);
  if (!texture) return;
  const int32_t small = GetWorkTarget(WORK_TARGET_GLOW_A);
  renderer->EndScene();
  // The quads sample this copy, because the layer itself is the target they are added to.
  CopyTexture(renderer, tex, small);

  renderer->ApplyDefaultStates();
  BlendAdd(device);
  NoDepth(device);
  StageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
  // One factor serves two purposes: its top byte is the strength, its colour bytes are subtracted
  // from the texture. A channel of 200 keeps 200 - 110 = 90, and 110 or less turns black.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, ClampedAlphaFactor(intensity) | 0x6E6E6E);
  StageColor(device, 0, D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_TFACTOR);
  g_Pool->BindTexture(small, 0);

  // Nine shifted copies: three rows of three quads, the first row unshifted horizontally.
  const float w = static_cast<float>(texture->Width), h = static_cast<float>(texture->Height);
  // 3 rows of 3 quads with 6 vertices each make 54 vertices, or the 18 triangles drawn at the end.
  auto* v = static_cast<TScreenVertex*>(renderer->LockVertices(VF_SCREEN, 54));
  if (v) {
    for (int row = 0; row < 3; ++row) {
      const float x = row == 0 ? 0.0f : 8.0f;
      const float a0[2] = {x, -16.0f}, a1[2] = {w + x, h - 16.0f};
      // These two quads do not depend on row, so each is added three times and weighs more than
      // the upper copies.
      const float b0[2] = {-8.0f, 8.0f}, b1[2] = {w - 8.0f, h + 8.0f};
      const float c0[2] = {8.0f, 8.0f}, c1[2] = {w + 8.0f, h + 8.0f};
      CRenderer::FillQuadVertices(v + row * 18, a0, a1, 0xFFFFFFFF);
      CRenderer::FillQuadVertices(v + row * 18 + 6, b0, b1, 0xFFFFFFFF);
      CRenderer::FillQuadVertices(v + row * 18 + 12, c0, c1, 0xFFFFFFFF);
    }
    renderer->UnlockVertices(VF_SCREEN);
  }
  renderer->SetRenderTarget(tex);
  // Runs even when the lock failed, so the scene closed above is open again for whatever follows.
  renderer->BeginScene();
  if (v) renderer->DrawLocked(VF_SCREEN, D3DPT_TRIANGLELIST, 18);
}
