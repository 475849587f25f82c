/*
 * Builds screen-space rectangles from two opposite corners and draws them through the VF_SCREEN
 * vertex ring. The textured variants all end in DrawQuadUV, which locks four vertices, fills them,
 * unlocks and draws a two-triangle fan with whatever states the caller has set. DrawColorQuad sets
 * its own states, and FillQuadVertices only writes to the caller's memory. When the ring cannot be
 * locked, nothing is drawn.
 */
#include "render/renderer.h"
#include "render/vertex_formats.h"

namespace {

// Writes the four corners in fan order: top-left, top-right, bottom-right, bottom-left.
void WriteQuad(TScreenVertex* v, const float p0[2], const float p1[2], float z, D3DCOLOR color) {
  const float xs[4] = {p0[0], p1[0], p1[0], p0[0]};
  const float ys[4] = {p0[1], p0[1], p1[1], p1[1]};
  for (int i = 0; i < 4; ++i) {
    v[i].Position[0] = xs[i];
    v[i].Position[1] = ys[i];
    v[i].Position[2] = z;
    v[i].Position[3] = 1.0f;
    v[i].Color = color;
  }
}

} // namespace

void CRenderer::DrawQuadUV(const float p0[2], const float p1[2], const float uv0[2], const float uv1[2]) {
  auto* v = static_cast<TScreenVertex*>(LockVertices(VF_SCREEN, 4));
  if (!v) return;
  WriteQuad(v, p0, p1, 0.0f, 0xFFFFFFFF);
  // Same corner order as WriteQuad; a different order would twist the image across the quad.
  const float us[4] = {uv0[0], uv1[0], uv1[0], uv0[0]};
  const float vs[4] = {uv0[1], uv0[1], uv1[1], uv1[1]};
  for (int i = 0; i < 4; ++i) {
    v[i].Tex0[0] = us[i];
    v[i].Tex0[1] = vs[i];
  }
  UnlockVertices(VF_SCREEN);
  DrawLocked(VF_SCREEN, D3DPT_TRIANGLEFAN, 2);
}

void CRenderer::DrawQuad(const float p0[2], const float p1[2]) {
  const float uv0[2] = {0.0f, 0.0f}, uv1[2] = {1.0f, 1.0f};
  DrawQuadUV(p0, p1, uv0, uv1);
}

// Pixel centres are on integers: the quad's edges at -0.5 put texel centres on pixel centres.
void CRenderer::DrawFullscreenQuadUV(const float uv0[2], const float uv1[2]) {
  // With a viewport from 0 to 800 the quad runs from -0.5 to 799.5. Pixel 0 then lies half a pixel
  // inside it and samples u = 0.5/800, the middle of the first texel when the image is 800 wide.
  const float p0[2] = {Viewport.left - 0.5f, Viewport.top - 0.5f};
  const float p1[2] = {Viewport.right - 0.5f, Viewport.bottom - 0.5f};
  DrawQuadUV(p0, p1, uv0, uv1);
}

void CRenderer::DrawFullscreenQuad() {
  const float uv0[2] = {0.0f, 0.0f}, uv1[2] = {1.0f, 1.0f};
  DrawFullscreenQuadUV(uv0, uv1);
}

void CRenderer::DrawColorQuad(const float p0[2], const float p1[2], D3DCOLOR color, float z) {
  ApplyDefaultStates();
  // Without culling, a quad whose corners are given in swapped order, and which therefore winds
  // the other way, is still drawn.
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // The quad also writes its z, so it can hide things drawn behind it later, even where its colour
  // is partly transparent.
  Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Colour and alpha come from the vertices alone, so the texture coordinates, which are not
  // written below, have no effect.
  Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  auto* v = static_cast<TScreenVertex*>(LockVertices(VF_SCREEN, 4));
  if (!v) return;
  WriteQuad(v, p0, p1, z, color);
  UnlockVertices(VF_SCREEN);
  DrawLocked(VF_SCREEN, D3DPT_TRIANGLEFAN, 2);
}

// Needs room for six vertices and touches no device state. Six and not four, because separate
// triangles, unlike a fan, let several quads share one draw call.
void CRenderer::FillQuadVertices(TScreenVertex out[6], const float p0[2], const float p1[2], D3DCOLOR color) {
  // Two triangles: (p0, top-right, p1) and (p0, p1, bottom-left).
  const float xs[6] = {p0[0], p1[0], p1[0], p0[0], p1[0], p0[0]};
  const float ys[6] = {p0[1], p0[1], p1[1], p0[1], p1[1], p1[1]};
  const float us[6] = {0, 1, 1, 0, 1, 0};
  const float vs[6] = {0, 0, 1, 0, 1, 1};
  for (int i = 0; i < 6; ++i) {
    out[i].Position[0] = xs[i];
    out[i].Position[1] = ys[i];
    out[i].Position[2] = 0.0f;
    out[i].Position[3] = 1.0f;
    out[i].Color = color;
    out[i].Tex0[0] = us[i];
    out[i].Tex0[1] = vs[i];
  }
}
