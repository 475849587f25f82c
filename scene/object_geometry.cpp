// Normals, tangents and binormals of a mesh object, derived once at load from its rest pose.
#include <cmath>

#include "scene/scene_object.h"

namespace {

TVector3 Sub(const TVector3& a, const TVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVector3 Cross(const TVector3& a, const TVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const TVector3& a, const TVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector (a degenerate face, a vertex no face uses) stays zero.
TVector3 Normalised(const TVector3& v) {
  const float length = std::sqrt(Dot(v, v));
  return length != 0.0f ? TVector3{v.x / length, v.y / length, v.z / length} : v;
}

// Any unit vector at right angles to n: the tangent of a vertex whose faces give no texture direction.
TVector3 AnyPerpendicular(const TVector3& n) {
  const TVector3 axis = std::fabs(n.x) < 0.9f ? TVector3{1, 0, 0} : TVector3{0, 1, 0};
  return Normalised(Cross(n, axis));
}

} // namespace

void CSceneObject::DeriveGeometry() {
  const TVector3* p = RestVertices.data();

  RestFaceNormals.resize(FaceCount);
  for (int f = 0; f < FaceCount; ++f) {
    const uint16_t* c = Faces[f].Corner;
    RestFaceNormals[f] = Normalised(Cross(Sub(p[c[1]], p[c[2]]), Sub(p[c[1]], p[c[0]])));
  }

  // Each vertex averages the normals of the faces it is a corner of, each face once. One pass over the faces
  // adds them in face order per vertex, as a search over all faces per vertex would, in linear time.
  std::vector<TVector3> sums(VertexCount, TVector3{0, 0, 0});
  std::vector<int> uses(VertexCount, 0);
  for (int f = 0; f < FaceCount; ++f) {
    const uint16_t* c = Faces[f].Corner;
    for (int k = 0; k < 3; ++k) {
      if ((k > 0 && c[k] == c[0]) || (k > 1 && c[k] == c[1])) continue;
      TVector3& sum = sums[c[k]];
      sum = {sum.x + RestFaceNormals[f].x, sum.y + RestFaceNormals[f].y, sum.z + RestFaceNormals[f].z};
      ++uses[c[k]];
    }
  }
  RestVertexNormals.resize(VertexCount);
  for (int v = 0; v < VertexCount; ++v) {
    const float n = static_cast<float>(uses[v]);
    RestVertexNormals[v] = uses[v] ? Normalised({sums[v].x / n, sums[v].y / n, sums[v].z / n}) : TVector3{0, 0, 0};
  }

  // Tangents follow the direction in which the texture's s coordinate grows across each face.
  std::vector<TVector3> accumulated(VertexCount, TVector3{0, 0, 0});
  for (int f = 0; f < FaceCount; ++f) {
    const uint16_t* c = Faces[f].Corner;
    const TTexCoord* st = &FileTexCoords[3 * f];
    const float det = (st[1].u - st[0].u) * (st[2].v - st[0].v) - (st[2].u - st[0].u) * (st[1].v - st[0].v);
    if (det == 0.0f) continue; // collinear texture coordinates give no direction
    const float r = 1.0f / det;
    const TVector3 e1 = Sub(p[c[1]], p[c[0]]), e2 = Sub(p[c[2]], p[c[0]]);
    const float a = st[2].v - st[0].v, b = st[1].v - st[0].v;
    const TVector3 t = {r * (a * e1.x - b * e2.x), r * (a * e1.y - b * e2.y), r * (a * e1.z - b * e2.z)};
    for (int k = 0; k < 3; ++k) {
      TVector3& sum = accumulated[c[k]];
      sum = {sum.x + t.x, sum.y + t.y, sum.z + t.z};
    }
  }
  Tangents.resize(VertexCount);
  Binormals.resize(VertexCount);
  for (int v = 0; v < VertexCount; ++v) {
    const TVector3& n = RestVertexNormals[v];
    const TVector3& t = accumulated[v];
    const float d = Dot(n, t);
    TVector3 tangent = Normalised({t.x - n.x * d, t.y - n.y * d, t.z - n.z * d});
    if (Dot(tangent, tangent) == 0.0f) tangent = AnyPerpendicular(n);
    Tangents[v] = tangent;
    Binormals[v] = Cross(n, tangent);
  }

  FaceNormals = RestFaceNormals;
  VertexNormals = RestVertexNormals;
}
