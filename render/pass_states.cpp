/*
 * Short helpers that set groups of device states or carry out a step common to several passes.
 * Each changes just the states it names and restores none, so passes call them after
 * ApplyDefaultStates, which would otherwise overwrite the blending, depth and stage 0 settings.
 * The alpha helpers build values for the texture factor, which the stage helpers can then feed
 * into a stage.
 */
#include "render/pass_states.h"

#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader.h"
#include "render/texture.h"

// 0.5 gives 127, or 0x7F000000. The shift drops higher bits, so 2.0 gives 510 and leaves
// 0xFE000000.
D3DCOLOR AlphaFactor(float x) { return static_cast<uint32_t>(static_cast<int32_t>(x * 255.0f)) << 24; }

D3DCOLOR ClampedAlphaFactor(float x) {
  // The unsigned cast makes negative products huge, so one comparison catches both ends: 1.5 gives
  // 382 and is held at 255.
  uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(x * 255.0f));
  return (byte > 255 ? 255u : byte) << 24;
}

namespace {

// The result is source * source alpha + target * destBlend, so the stage alpha sets the strength
// of what is drawn.
void Blend(IDirect3DDevice9* device, DWORD destBlend) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, destBlend);
}

} // namespace

void BlendOver(IDirect3DDevice9* device) { Blend(device, D3DBLEND_INVSRCALPHA); }
void BlendAdd(IDirect3DDevice9* device) { Blend(device, D3DBLEND_ONE); }

void NoDepth(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

// The top byte of D3DRS_TEXTUREFACTOR becomes the opacity of the whole quad, whatever alpha the
// texture holds.
void AlphaFromFactor(IDirect3DDevice9* device) {
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
}

void StageAlpha(IDirect3DDevice9* device, DWORD stage, DWORD op, DWORD arg1, DWORD arg2) {
  device->SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
  device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, arg1);
  device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, arg2);
}

// The order of the arguments matters for D3DTOP_SUBTRACT, which takes arg2 away from arg1.
void StageColor(IDirect3DDevice9* device, DWORD stage, DWORD op, DWORD arg1, DWORD arg2) {
  device->SetTextureStageState(stage, D3DTSS_COLOROP, op);
  device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
  device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
}

// The full surfaces are used, so differing sizes are scaled; if either texture or its surface is
// missing, nothing is copied.
void CopyTexture(CRenderer* renderer, int32_t source, int32_t dest) {
  CTexture* from = g_Pool->GetTexture(source);
  CTexture* to = g_Pool->GetTexture(dest);
  if (from && to && from->Surface && to->Surface)
    renderer->Device->StretchRect(from->Surface, nullptr, to->Surface, nullptr, D3DTEXF_POINT);
}

void DrawWithBuiltinEffect(int index, void (*draw)(CRenderer*), CRenderer* renderer) {
  CShader* shader = g_Pool->GetShader(GetBuiltinEffect(index));
  if (!shader) return;
  const int passes = shader->Begin(0);
  for (int pass = 0; pass < passes; ++pass) {
    shader->BeginPass(pass);
    // Drawn between BeginPass and EndPass so that the effect's states for this pass apply; the
    // caller has set target and textures beforehand.
    draw(renderer);
    shader->EndPass();
  }
  shader->End();
}

void DrawSmallQuad(CRenderer* renderer) {
  const float p0[2] = {0.0f, 0.0f}, p1[2] = {128.0f, 128.0f};
  renderer->DrawQuad(p0, p1);
}

void DrawFullscreen(CRenderer* renderer) { renderer->DrawFullscreenQuad(); }
