// What drawing derives from the objects each frame before anything is drawn: sphere-map texture coordinates
// from the normals as the camera sees them, and the back-to-front order.
#include <algorithm>

#include "scene/scene.h"

namespace {

// A normal in view space, x and y mapped from -1..1 to 0..1: where it points into a sphere-map picture.
TTexCoord SpherePoint(const D3DXMATRIX& m, const TVector3& n) {
  return {(m._11 * n.x + m._21 * n.y + m._31 * n.z + 1.0f) * 0.5f,
          (m._12 * n.x + m._22 * n.y + m._32 * n.z + 1.0f) * 0.5f};
}

void SphereCoordsFromVertexNormals(CSceneObject& object, const D3DXMATRIX& m) {
  object.SphereTexCoords.resize(3 * object.Faces.size());
  for (size_t f = 0; f < object.Faces.size(); ++f)
    for (int k = 0; k < 3; ++k)
      object.SphereTexCoords[3 * f + k] = SpherePoint(m, object.VertexNormals[object.Faces[f].Corner[k]]);
}

// Each face shows one spot of the picture: its three corners share the point of the face normal.
void SphereCoordsFromFaceNormals(CSceneObject& object, const D3DXMATRIX& m) {
  object.FlatSphereTexCoords.resize(3 * object.Faces.size());
  for (size_t f = 0; f < object.Faces.size(); ++f) {
    const TTexCoord point = SpherePoint(m, object.FaceNormals[f]);
    std::fill_n(object.FlatSphereTexCoords.begin() + 3 * f, 3, point);
  }
}

} // namespace

void CScene::OrderObjects() {
  DrawOrder.clear();
  for (CSceneObject& object : Objects) {
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &object.RotationMatrix, &View);
    if (object.RenderMode == 1 || object.HasEnvMapTexture) SphereCoordsFromVertexNormals(object, m);
    if (object.RenderMode == 2 || object.HasEnvMapFlatTexture) SphereCoordsFromFaceNormals(object, m);
    D3DXMATRIX worldViewProjection;
    D3DXMatrixMultiply(&worldViewProjection, &object.World, &ViewProjection);
    object.Depth = worldViewProjection._43;
    DrawOrder.push_back(&object);
  }
  // Farthest first. Objects at the same depth keep their file order, so a frame draws the same every run.
  std::stable_sort(DrawOrder.begin(), DrawOrder.end(),
                   [](const CSceneObject* a, const CSceneObject* b) { return a->Depth > b->Depth; });
}
