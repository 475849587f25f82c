#include "scene/deformers.h"

#include <algorithm>
#include <cmath>

#include "scene/scene_object.h"

namespace {

// The deformers' clock: frame / 120 x MorphSpeed.
float Phase(const CSceneObject& object, float frame) { return frame * object.MorphSpeed * 0.008333334f; }

void MorphA(CSceneObject& object, const TVector3* source, float T) {
  const float S = object.MorphScale, X = object.MorphX, Y = object.MorphY, Z = object.MorphZ;
  for (int v = 0; v < object.VertexCount; ++v) {
    const float x = source[v].x, y = source[v].y, z = source[v].z;
    object.Vertices[v].x = x * (1.0f + 0.5f * X * std::sin(0.35f * T + 0.174f * S * z));
    object.Vertices[v].y = y * (1.0f + 0.5f * Y * std::cos(0.46f * T + 0.13f * S * z));
    object.Vertices[v].z =
        z * (1.0f + Z * (0.3f * std::sin(0.57f * T + 0.192f * S * y) + 0.2f * std::cos(0.25f * T + 0.154f * S * x)));
  }
}

// The twist: each vertex turns about y by an angle that depends on its height, and moves in or out. The y
// components are left as they are.
void MorphY(CSceneObject& object, const TVector3* source, float T) {
  const float S = object.MorphScale, Y = object.MorphY, Z = object.MorphZ;
  for (int v = 0; v < object.VertexCount; ++v) {
    const float x = source[v].x, z = source[v].z;
    const float e = S * source[v].y;
    const float a = 4.0f * (Z * std::cos(0.014f * e + 0.1f * T) + Y * std::sin(0.01f * e + 0.12f * T));
    const float k = 1.0f + 0.25f * (std::sin(0.0826f * e + 0.37f * T) + std::cos(0.0756f * e + 0.43f * T));
    const float c = std::cos(a), s = std::sin(a);
    object.Vertices[v].x = k * (x * c - z * s);
    object.Vertices[v].z = k * (z * c + x * s);
    const TVector3& n = object.RestVertexNormals[v];
    object.VertexNormals[v].x = n.x * c - n.z * s;
    object.VertexNormals[v].z = n.z * c + n.x * s;
  }
}

// Texture coordinates from height: (1, 1) at height 0 and below, (0, 0) at h = 255 x MorphX and above.
void HeightGradient(CSceneObject& object, const TVector3* source) {
  const float h = 255.0f * object.MorphX;
  for (int f = 0; f < object.FaceCount; ++f) {
    for (int k = 0; k < 3; ++k) {
      const float y = source[object.Faces[f].Corner[k]].y;
      // With h = 0 the gradient collapses to its two ends; the division would have no answer.
      const float g = h != 0.0f ? std::min(std::max(h - y, 0.0f), h) / h : (y <= 0.0f ? 1.0f : 0.0f);
      object.TexCoords[3 * f + k] = {g, g};
    }
  }
}

// A rotation by a quaternion that is not normalised, so it also scales and shears; it travels outwards from
// the object's position.
void MorphT(CSceneObject& object, const TVector3* source, float T) {
  const float S = object.MorphScale, X = object.MorphX, Y = object.MorphY, Z = object.MorphZ;
  const TVector3& centre = object.Translation;
  for (int v = 0; v < object.VertexCount; ++v) {
    const TVector3 p = source[v];
    const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float m = T - 0.05f * S * d;
    const D3DXQUATERNION q(0.57f * X * std::sin(0.52f * m), 0.34f * Y * std::cos(1.44f * m),
                           0.78f * Z * std::sin(0.94f * m), 1.0f);
    D3DXMATRIX M;
    D3DXMatrixRotationQuaternion(&M, &q);
    const D3DXVECTOR3 position(p.x, p.y, p.z);
    const D3DXVECTOR3 normal(object.RestVertexNormals[v].x, object.RestVertexNormals[v].y,
                             object.RestVertexNormals[v].z);
    D3DXVECTOR3 moved, turned;
    D3DXVec3TransformCoord(&moved, &position, &M);
    D3DXVec3TransformNormal(&turned, &normal, &M);
    object.Vertices[v] = {moved.x, moved.y, moved.z};
    object.VertexNormals[v] = {turned.x, turned.y, turned.z};
  }
}

} // namespace

void RunDeformer(CSceneObject& object, bool morphed, float frame) {
  // The morph blend wrote Vertices this frame: deform that in place. Otherwise start from the rest pose.
  const TVector3* source = morphed ? object.Vertices.data() : object.RestVertices.data();
  const float T = Phase(object, frame);
  switch (object.MorphMode) {
    case MORPH_A: MorphA(object, source, T); break;
    case MORPH_Y: MorphY(object, source, T); break;
    case MORPH_G:
      HeightGradient(object, source);
      MorphY(object, source, T);
      break;
    case MORPH_T: MorphT(object, source, T); break;
    default: break;
  }
}
