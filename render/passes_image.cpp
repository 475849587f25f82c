// The passes that re-draw a layer elsewhere: shrink (pixelation), point sprites, and the saved frame for trails.
#include <cmath>

#include "render/pass_states.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/sprite_grid.h"
#include "render/texture.h"
#include "render/vertex_formats.h"

// The result fills just the top left corner of the shared copy target, so the caller must sample
// no further than (outU, outV). An 800 x 600 texture at scale 0.25 covers 200 x 150 pixels; in a
// 1024 x 1024 target that gives about 0.195 and 0.146.
int32_t PassShrink(CRenderer* renderer, int32_t tex, float scale, float* outU, float* outV) {
  IDirect3DDevice9* device = renderer->Device;
  const int32_t copyId = GetWorkTarget(WORK_TARGET_COPY);
  const CTexture* texture = g_Pool->GetTexture(tex);
  const CTexture* copy = g_Pool->GetTexture(copyId);
  *outU = *outV = 0.0f;
  // The id is returned even when a texture is missing; the extent of 0 is what tells the caller
  // that nothing was drawn.
  if (!texture || !copy) return copyId;
  renderer->ApplyDefaultStates();
  const float w = static_cast<float>(texture->Width) * scale, h = static_cast<float>(texture->Height) * scale;
  renderer->SetRenderTarget(copyId);
  renderer->SetStageFilter(0, false);
  g_Pool->BindTexture(tex, 0);
  // Blend states ready for the caller; blending itself stays off.
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  const float p0[2] = {0.0f, 0.0f}, p1[2] = {w, h};
  renderer->DrawQuad(p0, p1);
  *outU = w / static_cast<float>(copy->Width);
  *outV = h / static_cast<float>(copy->Height);
  return copyId;
}

namespace {

// The grid of sprites, row by row, each at its pixel's position with the pixel's colour and a size growing with
// its brightness. Steps are 16.16 fixed point.
void WriteSpriteGrid(TScreenVertex* v, const TLockedRect& pixels, int columns, int rows, float minSize,
                     float maxSize) {
  // Starting half a step in centres the samples in their cells: 800 pixels over 40 columns give a
  // step of 20.0, so x runs 10, 30, up to 790. Columns and rows must be above 0, which the caller
  // checks before it locks any vertices.
  const int32_t stepX = pixels.Width * 65536 / columns, stepY = pixels.Height * 65536 / rows;
  int32_t y = stepY / 2;
  for (int j = 0; j < rows; ++j, y += stepY) {
    // Pitch counts bytes and may exceed the visible row, so the row is found through a char
    // pointer before the pixels are read as 32-bit values.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(pixels.Bits) + (y >> 16) * pixels.Pitch);
    int32_t x = stepX / 2;
    for (int i = 0; i < columns; ++i, x += stepX, ++v) {
      const uint32_t p = row[x >> 16];
      const uint32_t sum = (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
      *v = TScreenVertex{{static_cast<float>(x >> 16), static_cast<float>(y >> 16), 0.0f, 1.0f}, 0.0f, p, {}, {}};
      // The factor is 1/768 while the sum of three channels ends at 765, so white stays just under
      // maxSize: with sizes 2 to 10, black gives 2 and white about 9.97.
      v->Size = minSize + (maxSize - minSize) * static_cast<float>(sum) * 0.0013020834f;
    }
  }
}

} // namespace

int32_t PassPixelSprites(CRenderer* renderer, int32_t tex, int32_t spriteTex, float density, float minSize,
                         float maxSize, float* outU, float* outV) {
  IDirect3DDevice9* device = renderer->Device;
  const int32_t copyId = GetWorkTarget(WORK_TARGET_COPY);
  const CTexture* texture = g_Pool->GetTexture(tex);
  const CTexture* copy = g_Pool->GetTexture(copyId);
  CTexture* readBack = g_Pool->GetTexture(GetWorkTarget(WORK_TARGET_READBACK));
  *outU = *outV = 0.0f;
  // The read-back copy is screen-sized; a target of another size would be read outside it.
  if (!texture || !copy || !readBack || texture->Width != readBack->Width || texture->Height != readBack->Height)
    return copyId;
  // The CPU cannot lock the render target itself, so its pixels are first copied to the system
  // memory texture. Direct3D requires both surfaces to have the same size, which the test above
  // ensures.
  device->GetRenderTargetData(texture->Surface, readBack->Surface);
  TLockedRect pixels;
  if (!readBack->Lock(&pixels)) return copyId;

  const int columns = SpriteGridColumns(density, static_cast<int>(texture->Width), static_cast<int>(texture->Height),
                                        minSize, maxSize);
  // The grid is 4:3 whatever the texture's shape: 40 columns give 30 rows. One column gives 0
  // rows, so count becomes 0 and no vertices are locked.
  const int rows = columns * 3 / 4;
  const int count = columns > 0 && rows > 0 ? columns * rows : 0;
  TScreenVertex* v = count ? static_cast<TScreenVertex*>(renderer->LockVertices(VF_SCREEN, count)) : nullptr;
  if (v) {
    WriteSpriteGrid(v, pixels, columns, rows, minSize, maxSize);
    renderer->UnlockVertices(VF_SCREEN);
  }
  // The vertices hold their own positions and colours by now, so the pixels are no longer needed
  // for drawing.
  readBack->Unlock();

  renderer->ApplyDefaultStates();
  renderer->SetRenderTarget(copyId);
  renderer->SetStageFilter(0, true);
  device->SetRenderState(D3DRS_CLIPPING, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  BlendOver(device);
  StageColor(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // Alpha comes from the sprite texture alone; the alpha of the source pixel, carried in the
  // diffuse colour, has no effect on the blend.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  g_Pool->BindTexture(spriteTex, 0);
  // Runs even without vertices: the target is shared with other passes, and their image would
  // otherwise show up as this one's result.
  renderer->Clear(true, false, 0, 0.0f);
  if (v) renderer->DrawLocked(VF_SCREEN, D3DPT_POINTLIST, static_cast<uint32_t>(count));

  *outU = static_cast<float>(texture->Width) / static_cast<float>(copy->Width);
  *outV = static_cast<float>(texture->Height) / static_cast<float>(copy->Height);
  return copyId;
}

void PassSaveFeedback(CRenderer* renderer, int32_t tex) {
  CopyTexture(renderer, tex, GetWorkTarget(WORK_TARGET_FEEDBACK));
}

void PassDrawFeedback(CRenderer* renderer, int32_t tex, float alpha) {
  IDirect3DDevice9* device = renderer->Device;
  renderer->SetRenderTarget(tex);
  renderer->ApplyDefaultStates();
  NoDepth(device);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  BlendOver(device);
  // Subtracts the factor's colour from the saved image, stopping at 0: a channel of 200 becomes
  // 198, one of 1 becomes 0. This lets old trails darken a little more on each round.
  StageColor(device, 0, D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_TFACTOR);
  AlphaFromFactor(device);
  // One factor serves both stages' needs: AlphaFactor leaves the colour bytes 0, so the amount to
  // subtract can be merged in. An alpha of 0.9 gives 0xE5020202.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, AlphaFactor(alpha) | 0x020202);
  g_Pool->BindTexture(GetWorkTarget(WORK_TARGET_FEEDBACK), 0);
  renderer->DrawFullscreenQuad();
}
