/*
 * Switches drawing between the back buffer and pool textures and brackets the scene. A switch
 * closes an open scene, changes the depth and colour surfaces, updates the target size, viewport
 * and shader constants, and then reopens the scene. Asking for the current target again does
 * nothing.
 */
#include "base/log.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader_constants.h"
#include "render/texture.h"

void CRenderer::SetRenderTarget(int32_t texId) {
  if (texId == CurrentTarget) return;
  bool sceneWasOpen = InScene;
  if (sceneWasOpen) EndScene();
  CTexture* texture = Pool ? Pool->GetTexture(texId) : nullptr;

  // Texture targets share one depth surface of at least 1024 x 1024 and at least the screen.
  IDirect3DSurface9* depth = texId == -1 ? BackBufferDepth : OffscreenDepth;
  if (FAILED(Device->SetDepthStencilSurface(depth))) LogPrint("ERR:: Can't set stencil target for texture %d\n", texId);

  CurrentTarget = texId;
  IDirect3DSurface9* color = texId == -1 ? BackBuffer : (texture ? texture->Surface : nullptr);
  if (!color || FAILED(Device->SetRenderTarget(0, color)))
    LogPrint("ERR: Can't set render target for texture %d\n", texId);

  // An unknown texture falls back to the screen size, which keeps the divisions below away from
  // zero. The size must be set before SetViewport, which derives Aspect from it.
  TargetWidth = texId == -1 ? ScreenWidth : (texture ? texture->Width : ScreenWidth);
  TargetHeight = texId == -1 ? ScreenHeight : (texture ? texture->Height : ScreenHeight);
  SetViewport(0, 0, TargetWidth, TargetHeight, 0.0f, 1.0f);
  const float inverseWidth = 1.0f / static_cast<float>(TargetWidth);
  const float inverseHeight = 1.0f / static_cast<float>(TargetHeight);
  // The first switch during Init comes before InitShaderConstants, so there may be no block to
  // write to yet.
  if (ShaderConstantBlock) {
    SetShaderConstant(SC_INVSCREENW, &inverseWidth);
    SetShaderConstant(SC_INVSCREENH, &inverseHeight);
  }
  if (sceneWasOpen) BeginScene();
}

void CRenderer::BeginScene() {
  Device->BeginScene();
  InScene = true;
}

void CRenderer::EndScene() {
  Device->EndScene();
  InScene = false;
}

void CRenderer::Clear(bool target, bool depth, D3DCOLOR color, float z) {
  DWORD flags = (target ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0);
  Device->Clear(0, nullptr, flags, color, z, 0);
}
