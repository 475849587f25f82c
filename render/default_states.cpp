/*
 * Keeps a baseline of device states in a state block that passes replay with ApplyDefaultStates
 * before they set their own. Whatever a pass changes within that baseline is thus undone by the
 * next replay. The texture factor, the source and destination blend factors, the bound textures
 * and the operations of stages 2 and 3 are not recorded, so they carry over from one pass to the
 * next.
 */
#include "render/renderer.h"

void CRenderer::CreateDefaultStateBlock() {
  if (DefaultStates) DefaultStates->Release();
  DefaultStates = nullptr;
  // Until EndStateBlock the calls are recorded, not carried out; the device changes only when the
  // block is applied.
  Device->BeginStateBlock();
  Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_CLIPPING, TRUE);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  Device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  Device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  for (DWORD stage = 0; stage < 4; ++stage) {
    Device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    Device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    Device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    Device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // Passes may point several stages at coordinate set 0, as PassGlowMipMap does; this gives each
    // stage its own set again.
    Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
  }
  // Stage 0 passes the texture's colour and alpha through unchanged, and the disabled stage 1 ends
  // the chain there.
  Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  // Without shaders the fixed-function stages above take effect.
  Device->SetVertexShader(nullptr);
  Device->SetPixelShader(nullptr);
  Device->EndStateBlock(&DefaultStates);
}

void CRenderer::ApplyDefaultStates() {
  if (DefaultStates) DefaultStates->Apply();
}

void CRenderer::SetIdentityTransforms() {
  Device->SetTransform(D3DTS_VIEW, &Identity);
  Device->SetTransform(D3DTS_WORLD, &Identity);
  Device->SetTransform(D3DTS_PROJECTION, &Identity);
}

void CRenderer::SetStageFilter(int stage, bool linear) {
  DWORD filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  Device->SetSamplerState(stage, D3DSAMP_MAGFILTER, filter);
  Device->SetSamplerState(stage, D3DSAMP_MINFILTER, filter);
}

// Switching off a stage's colour operation also stops the stages after it. Unbinding the texture
// leaves it free to become a render target.
void CRenderer::DisableStage(int stage) {
  Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  Device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
  Device->SetTexture(stage, nullptr);
}
