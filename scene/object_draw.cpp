// One object of a scene drawn group by group, each with its material: every face corner written afresh into
// the renderer's vertex ring when morphs, deformers or sphere maps change them, written once into the group's own
// buffer while they do not, or one point sprite per vertex.
#include <algorithm>
#include <vector>

#include "platform/d3d9/d3d_values.h"
#include "render/renderer.h"
#include "render/shader_constants.h"
#include "render/texture.h"
#include "render/unneeded_work.h"
#include "render/vertex_formats.h"
#include "scene/material.h"
#include "scene/scene.h"

namespace {

enum RenderModeCode { RENDER_NORMAL = 0, RENDER_ENVMAP = 1, RENDER_ENVMAP_FLAT = 2, RENDER_POINT_SPRITE = 3 };

// The texture coordinates a stage reads, given the flags of its texture; null when they were not derived.
const std::vector<TTexCoord>* StageCoords(const CSceneObject& object, int flags) {
  const std::vector<TTexCoord>* coords = &object.TexCoords;
  if (object.RenderMode == RENDER_ENVMAP || (flags & kTextureEnvMap))
    coords = &object.SphereTexCoords;
  else if (object.RenderMode == RENDER_ENVMAP_FLAT || (flags & kTextureEnvMapFlat))
    coords = &object.FlatSphereTexCoords;
  return coords->size() == 3 * object.Faces.size() ? coords : nullptr;
}

void Put(float out[3], const TVector3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void WriteCommon(TMeshVertex& out, const CSceneObject& object, int v) {
  Put(out.Position, object.Vertices[v]);
  Put(out.Normal, object.VertexNormals[v]);
  out.Color = object.VertexColor;
}

void WriteCommon(TBumpVertex& out, const CSceneObject& object, int v) {
  Put(out.Position, object.Vertices[v]);
  Put(out.Normal, object.VertexNormals[v]);
  Put(out.Tangent, object.Tangents[v]);
  Put(out.Binormal, object.Binormals[v]);
  out.Color = object.VertexColor;
}

float* StageSlot(TMeshVertex& out, int stage) { return stage == 0 ? out.Tex0 : out.Tex1; }
float* StageSlot(TBumpVertex& out, int stage) { return out.Tex[stage]; }

// Three vertices per face of the group, in the group's order.
template <typename TVertex>
void WriteFaces(TVertex* out, const CSceneObject& object, const TMaterialGroup& group,
                const std::vector<TTexCoord>* const stages[], int stageCount) {
  for (int32_t f : group.FaceIndices) {
    for (int k = 0; k < 3; ++k) {
      TVertex& vertex = *out++;
      vertex = TVertex{};
      WriteCommon(vertex, object, object.Faces[f].Corner[k]);
      for (int s = 0; s < stageCount; ++s) {
        if (!stages[s]) continue;
        const TTexCoord& coord = (*stages[s])[3 * f + k];
        StageSlot(vertex, s)[0] = coord.u;
        StageSlot(vertex, s)[1] = coord.v;
      }
    }
  }
}

// Every vertex of the object once; point sprites make their own texture coordinates.
template <typename TVertex>
void WritePoints(TVertex* out, const CSceneObject& object) {
  for (int v = 0; v < object.VertexCount; ++v) {
    out[v] = TVertex{};
    WriteCommon(out[v], object, v);
  }
}

void SetPointSpriteStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSIZE, FloatBits(64.0f));
  device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(1.0f));
  device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
  device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
  device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
  // Left as they are afterwards: a material pass without a shader turns the depth test back on.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

// Locks, fills and unlocks the vertices of one draw; false when the ring could not give them.
template <typename TVertex, typename TFill>
bool StreamVertices(CRenderer* renderer, int format, uint32_t count, TFill fill) {
  TVertex* out = static_cast<TVertex*>(renderer->LockVertices(format, count));
  if (!out) return false;
  fill(out);
  renderer->UnlockVertices(format);
  return true;
}

template <typename TDraw>
void DrawPasses(CMaterial& material, TDraw draw) {
  const int passes = material.Begin(0);
  for (int p = 0; p < passes; ++p) {
    material.BeginPass(p);
    draw();
    material.EndPass();
  }
}

// What a group's vertices are written for: their format, how many coordinate sets they carry, points or faces.
int32_t VertexLayout(int format, int stageCount, bool points) { return format * 16 + stageCount * 2 + (points ? 1 : 0); }

// The group's vertices and every pass of its material. Vertices that stay as they are (still is true) are written
// once into the group's own buffer and drawn from there while their layout holds; others go through the ring.
template <typename TVertex, typename TFill>
void DrawGroup(CRenderer* renderer, CMaterial& material, TMaterialGroup& group, bool still, int format, int32_t layout,
               D3DPRIMITIVETYPE type, uint32_t vertexCount, uint32_t primCount, TFill fill) {
  if (still && g_SkipUnneededWork.StillGeometry) {
    if (group.StillLayout != layout) {
      group.StillLayout = -1;
      std::vector<TVertex> vertices(vertexCount);
      fill(vertices.data());
      if (group.StillVertices.Fill(*renderer, format, vertices.data(), vertexCount)) group.StillLayout = layout;
    }
    if (group.StillLayout == layout) {
      DrawPasses(material, [&] { group.StillVertices.Draw(*renderer, type, primCount); });
      return;
    }
  }
  if (!still) {
    group.StillVertices.Release();
    group.StillLayout = -1;
  }
  if (StreamVertices<TVertex>(renderer, format, vertexCount, fill))
    DrawPasses(material, [&] { renderer->DrawLocked(format, type, primCount); });
}

} // namespace

void CScene::DrawObject(CRenderer* renderer, CSceneObject& object) {
  renderer->Device->SetTransform(D3DTS_WORLD, &object.World);
  D3DXMATRIX worldViewProjection;
  D3DXMatrixMultiply(&worldViewProjection, &object.World, &ViewProjection);
  SetShaderConstant(SC_WORLD, &object.World);
  SetShaderConstant(SC_WORLDVIEWPROJECTION, &worldViewProjection);

  for (TMaterialGroup& group : object.Groups) {
    CMaterial* material = g_Pool->GetMaterial<CMaterial>(group.MaterialId);
    if (!material || group.FaceIndices.empty()) continue;
    const int format = material->UsesSimpleVertices() ? VF_MESH : VF_BUMP;

    if (object.RenderMode == RENDER_POINT_SPRITE) {
      if (object.VertexCount == 0) continue;
      SetPointSpriteStates(renderer->Device);
      const bool still = object.KeepsItsShape();
      const int32_t layout = VertexLayout(format, 0, true);
      const uint32_t count = object.VertexCount;
      if (format == VF_MESH)
        DrawGroup<TMeshVertex>(renderer, *material, group, still, format, layout, D3DPT_POINTLIST, count, count,
                               [&](TMeshVertex* out) { WritePoints(out, object); });
      else
        DrawGroup<TBumpVertex>(renderer, *material, group, still, format, layout, D3DPT_POINTLIST, count, count,
                               [&](TBumpVertex* out) { WritePoints(out, object); });
      material->End();
      continue;
    }

    // Format 0 carries two coordinate sets, format 1 four; a material fills as many as it has textures.
    const int stageCount = std::max(1, std::min(material->TextureCount, format == VF_MESH ? 2 : kMaterialStages));
    const std::vector<TTexCoord>* stages[kMaterialStages] = {};
    // Sphere-mapped coordinates follow the camera, so they are written afresh every frame.
    bool still = object.KeepsItsShape();
    for (int s = 0; s < stageCount; ++s) {
      const CTexture* texture = s < material->TextureCount ? g_Pool->GetTexture(material->Textures[s]) : nullptr;
      stages[s] = StageCoords(object, texture ? texture->Flags : 0);
      still = still && (!stages[s] || stages[s] == &object.TexCoords);
    }
    const int32_t layout = VertexLayout(format, stageCount, false);
    const uint32_t count = 3 * static_cast<uint32_t>(group.FaceIndices.size());
    if (format == VF_MESH)
      DrawGroup<TMeshVertex>(renderer, *material, group, still, format, layout, D3DPT_TRIANGLELIST, count, count / 3,
                             [&](TMeshVertex* out) { WriteFaces(out, object, group, stages, stageCount); });
    else
      DrawGroup<TBumpVertex>(renderer, *material, group, still, format, layout, D3DPT_TRIANGLELIST, count, count / 3,
                             [&](TBumpVertex* out) { WriteFaces(out, object, group, stages, stageCount); });
    material->End();
  }
}
