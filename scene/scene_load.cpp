// Building a scene from its file. The format has no checks of its own, so every count and index is checked
// here: what can be repaired is (with a warning naming the file and the fault), the rest refuses the load.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/file.h"
#include "base/log.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "scene/material.h"
#include "scene/scene.h"
#include "scene/scene_file.h"

namespace {

constexpr float kDefaultFieldOfView = 0.7853982f; // 45 degrees, for a camera without field-of-view keys

// One warning about a repaired fault: "WAR: Scene <file>: <what>".
void Warn(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The message is cut at 511 characters. It goes to the log as an argument, not as the format, so a
// percent sign in an object name is printed as it stands.
void Warn(const char* file, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogPrint("WAR: Scene %s: %s\n", file, text);
}

// Replaces NaN and both infinities; finite numbers pass unchanged.
float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Times and Values run in parallel, and keyType must suit T, as KEY_VECTOR3 does TVector3. Prepare
// is not called here, so a caller that needs it does so after the last key.
template <typename T>
void FillTrack(LinearTrack* track, int keyType, const TKeyList<T>& keys) {
  track->Create(keyType, static_cast<int>(keys.Times.size()));
  for (size_t k = 0; k < keys.Times.size(); ++k) track->AddKey(static_cast<float>(keys.Times[k]), keys.Values[k]);
}

// A camera path; a camera without keys for it stays at the fallback.
void FillPath(PathSpline* path, const TKeyList<TVector3>& keys, const TVector3& fallback) {
  // A path without keys is made for one, the fallback at frame 0, so BuildCamera has a value to
  // read from it.
  path->Create(KEY_VECTOR3, keys.Times.empty() ? 1 : static_cast<int>(keys.Times.size()));
  if (keys.Times.empty()) path->AddKey(0.0f, fallback);
  for (size_t k = 0; k < keys.Times.size(); ++k) path->AddKey(static_cast<float>(keys.Times[k]), keys.Values[k]);
  path->Prepare();
}

// Which texture flags the materials of the scene carry, all of them together.
int SceneTextureFlags(const std::vector<int32_t>& materialIds) {
  // The flags are joined over the whole scene, so one environment-mapped material marks every
  // object, even those with no face of that material. Materials that did not load are skipped.
  int flags = 0;
  if (!g_Pool) return flags;
  for (int32_t id : materialIds) {
    const CMaterial* material = g_Pool->GetMaterial<CMaterial>(id);
    if (!material) continue;
    for (int s = 0; s < material->TextureCount; ++s)
      if (const CTexture* texture = g_Pool->GetTexture(material->Textures[s])) flags |= texture->Flags;
  }
  return flags;
}

// Turns one object record of the file into a CSceneObject. It keeps the file name and the record
// by pointer and reference, so both must outlive it; CScene::Build creates and uses it within one
// statement.
class CObjectBuilder {
 public:
  // The label opens this object's warnings and counts from 1, so index 0 reads as object 1. A
  // label longer than 63 characters is cut.
  CObjectBuilder(const char* file, const TSceneFileObject& source, int index) : file_(file), source_(source) {
    std::snprintf(label_, sizeof label_, "object %d \"%s\"", index + 1,
                  FixedName(source.Name, kObjectNameSize).c_str());
  }

  // The order matters: TakeGeometry settles which faces and vertices remain, DeriveGeometry
  // computes normals from them, and BuildGroups records indices into the remaining faces. The
  // scene must already hold its frame range, material count and material ids.
  void Build(CSceneObject* object, const CScene& scene, int textureFlags) {
    object->Name = FixedName(source_.Name, kObjectNameSize);
    if (object->Name.size() == kObjectNameSize)
      Warn(file_, "%s: its name fills all %d bytes without a NUL and is cut there", label_, kObjectNameSize);
    TakeGeometry(object);
    TakeTransform(object);
    object->DeriveGeometry();
    BuildGroups(object, scene);
    object->HasEnvMapTexture = (textureFlags & kTextureEnvMap) != 0;
    object->HasEnvMapFlatTexture = (textureFlags & kTextureEnvMapFlat) != 0;
    // Update scales the music level by this span: a scene from frame 0 to 100 gives 100.
    object->FrameSpan = scene.EndFrame - scene.StartFrame;
    object->VertexColor = 0xFFFFFFFF;
    object->Loaded = true;
  }

 private:
  void TakeGeometry(CSceneObject* object) {
    int vertexCount = source_.VertexCount;
    // The positions lie frame after frame, so 3 frames of 8 vertices need exactly 24. With any
    // other number the vertex count becomes 0, and the corner test below then drops the faces too.
    // The cast comes before the product so that it is computed in size_t.
    const int frameCount = static_cast<int>(source_.FrameTimes.size());
    if (frameCount == 0 && vertexCount > 0) {
      Warn(file_, "%s has %d vertices but no morph frame to place them; it is left without geometry", label_,
           vertexCount);
      vertexCount = 0;
    } else if (source_.Positions.size() != static_cast<size_t>(frameCount) * vertexCount) {
      Warn(file_, "%s has %zu vertex positions for %d frames of %d vertices; it is left without geometry", label_,
           source_.Positions.size(), frameCount, vertexCount);
      vertexCount = 0;
    }
    const int faceCount = static_cast<int>(source_.Faces.size());
    const int texCoordCount = static_cast<int>(source_.TexCoords.size());
    if (texCoordCount != 3 * faceCount)
      Warn(file_, "%s has %d texture coordinates for %d faces instead of %d; %s", label_, texCoordCount, faceCount,
           3 * faceCount, texCoordCount < 3 * faceCount ? "the missing ones are (0, 0)" : "the extra ones are ignored");

    // Faces that name a vertex the object does not have are dropped together with their texture coordinates.
    int dropped = 0;
    for (int f = 0; f < faceCount; ++f) {
      const TFace& face = source_.Faces[f];
      // Holds which corner is the first bad one, or -1 when all three are good. With 8 vertices
      // and corners 0, 9, 2 it is 1, and the warning names vertex 9.
      const int bad = face.Corner[0] >= vertexCount   ? 0
                      : face.Corner[1] >= vertexCount ? 1
                      : face.Corner[2] >= vertexCount ? 2
                                                      : -1;
      if (bad >= 0) {
        // Only the first bad face gets its own warning; a total follows after the loop when there
        // were more.
        if (dropped++ == 0)
          Warn(file_, "%s: face %d names vertex %d of %d; such faces are dropped", label_, f + 1, face.Corner[bad],
               vertexCount);
        continue;
      }
      // The file's winding is reversed: corners 1 and 2 change places, and so do their texture coordinates.
      object->Faces.push_back({{face.Corner[0], face.Corner[2], face.Corner[1]}, face.Material});
      const int corners[3] = {0, 2, 1};
      // The position comes from the face's number in the file, not from its place in the output,
      // so a dropped face does not shift the coordinates of later ones. Face 2 reads entries 6, 8,
      // 7; if the file has only 7 entries, the last two become (0, 0).
      for (int k : corners) {
        const int t = 3 * f + k;
        object->FileTexCoords.push_back(t < texCoordCount ? source_.TexCoords[t] : TTexCoord{0, 0});
      }
    }
    if (dropped > 1) Warn(file_, "%s: %d faces dropped in all", label_, dropped);

    // The counts are taken after the dropping, so they describe what the object holds and may be
    // lower than the file's. Each remaining face brought three texture coordinates.
    object->FaceCount = static_cast<uint16_t>(object->Faces.size());
    object->TexCoordCount = static_cast<uint16_t>(object->FileTexCoords.size());
    object->VertexCount = static_cast<uint16_t>(vertexCount);
    // Without vertices the frames count as none, which keeps Update from blending.
    object->MorphFrameCount = static_cast<uint16_t>(vertexCount > 0 ? frameCount : 0);
    // Drawing uses this copy, which a deformer may rewrite; FileTexCoords stays as loaded so that
    // SetVar can restore it.
    object->TexCoords = object->FileTexCoords;
    object->SphereTexCoords.assign(object->TexCoordCount, TTexCoord{0, 0});
    object->FlatSphereTexCoords.assign(object->TexCoordCount, TTexCoord{0, 0});

    // The track holds times only; the positions for key m are the m-th run of VertexCount entries
    // in RestVertices.
    object->MorphTrack.Create(KEY_TIME_ONLY, object->MorphFrameCount);
    for (int m = 0; m < object->MorphFrameCount; ++m)
      object->MorphTrack.AddTimeKey(static_cast<float>(source_.FrameTimes[m]));
    if (vertexCount > 0) object->RestVertices = source_.Positions;
    // Only the first frame is copied, so the object shows its rest pose before any Update.
    object->Vertices.assign(object->RestVertices.begin(), object->RestVertices.begin() + vertexCount);
  }

  void TakeTransform(CSceneObject* object) {
    FillTrack(&object->TranslationTrack, KEY_VECTOR3, source_.PositionKeys);
    FillTrack(&object->RotationTrack, KEY_VECTOR4, source_.RotationKeys);
    FillTrack(&object->ScaleTrack, KEY_VECTOR3, source_.ScaleKeys);
    // Update goes by these counts: a track with fewer than two keys is left alone, and the values
    // set below stay in force.
    object->PositionKeyCount = static_cast<uint16_t>(source_.PositionKeys.Times.size());
    object->RotationKeyCount = static_cast<uint16_t>(source_.RotationKeys.Times.size());
    object->ScaleKeyCount = static_cast<uint16_t>(source_.ScaleKeys.Times.size());
    // The first key of each is the current state; the rotation as stored, not normalised.
    object->Translation = First(source_.PositionKeys, TVector3{0, 0, 0}, "position", "it stays at the origin");
    object->Rotation = First(source_.RotationKeys, TVector4{0, 0, 0, 1}, "rotation", "it is not turned");
    object->Scale = First(source_.ScaleKeys, TVector3{1, 1, 1}, "scale", "it keeps its size");
    const D3DXQUATERNION q(object->Rotation.x, object->Rotation.y, object->Rotation.z, object->Rotation.w);
    D3DXMatrixScaling(&object->ScaleMatrix, object->Scale.x, object->Scale.y, object->Scale.z);
    D3DXMatrixRotationQuaternion(&object->RotationMatrix, &q);
    D3DXMatrixTranslation(&object->TranslationMatrix, object->Translation.x, object->Translation.y,
                          object->Translation.z);
    // Needs all three matrices. For an object without a moving track this is the only time the
    // world matrix is composed, since Update does so only after a change.
    object->ComposeWorld();
  }

  // Gives the starting value of one transform track, or the fallback with a warning that tells
  // what the object does instead.
  template <typename T>
  T First(const TKeyList<T>& keys, const T& fallback, const char* kind, const char* consequence) {
    if (!keys.Values.empty()) return keys.Values[0];
    Warn(file_, "%s has no %s key; %s", label_, kind, consequence);
    return fallback;
  }

  // One group per material name, empty ones included; a face whose material index is past the list belongs
  // to none and is never drawn.
  void BuildGroups(CSceneObject* object, const CScene& scene) {
    // The groups run parallel to the scene's material list, so a face's material index selects its
    // group directly. A material that failed to load keeps its group, with a negative id, and the
    // indices after it stay right.
    object->Groups.resize(scene.MaterialCount);
    for (int m = 0; m < scene.MaterialCount; ++m) object->Groups[m].MaterialId = scene.MaterialIds[m];
    for (int f = 0; f < object->FaceCount; ++f) {
      const int m = object->Faces[f].Material;
      if (m >= scene.MaterialCount) continue;
      // Faces are visited in order, so each group's indices ascend.
      object->Groups[m].FaceIndices.push_back(f);
      ++object->Groups[m].FaceCount;
    }
  }

  const char* file_;
  const TSceneFileObject& source_;
  char label_[64];
};

// The key counts are those of the file: a camera without eye keys has a count of 0 although its
// path holds one fallback key.
void BuildCamera(const char* file, int index, const TSceneFileCamera& source, CSceneCamera* camera) {
  camera->FovKeyCount = static_cast<uint16_t>(source.FovKeys.Times.size());
  camera->PositionKeyCount = static_cast<uint16_t>(source.EyeKeys.Times.size());
  camera->TargetKeyCount = static_cast<uint16_t>(source.TargetKeys.Times.size());
  if (source.EyeKeys.Times.empty()) Warn(file, "camera %d has no eye key; its eye stays at the origin", index + 1);
  if (source.TargetKeys.Times.empty()) Warn(file, "camera %d has no target key; it looks along the z axis", index + 1);
  FillPath(&camera->EyeTrack, source.EyeKeys, TVector3{0, 0, 0});
  FillPath(&camera->TargetTrack, source.TargetKeys, TVector3{0, 0, 1});
  FillTrack(&camera->FovTrack, KEY_VECTOR1, source.FovKeys);
  // FillTrack has just created the track for zero keys, so it is created anew with room for the
  // default.
  if (source.FovKeys.Times.empty()) {
    Warn(file, "camera %d has no field-of-view key; it sees 45 degrees", index + 1);
    camera->FovTrack.Create(KEY_VECTOR1, 1);
    camera->FovTrack.AddKey(0.0f, TVector1{kDefaultFieldOfView});
  }
  // Comes after both ways of filling the track and before its first reading.
  camera->FovTrack.Prepare();
  TVector1 fov = {kDefaultFieldOfView};
  camera->FovTrack.GetValue(fov);
  camera->FieldOfView = fov.x;
  camera->EyeTrack.GetValue(camera->Eye);
  camera->TargetTrack.GetValue(camera->Target);
  camera->Loaded = true;
}

void BuildLight(const char* file, int index, const TSceneFileLight& source, CSceneLight* light) {
  light->Intens = 1.0f;
  light->PositionKeyCount = static_cast<uint16_t>(source.PositionKeys.Times.size());
  light->Red = source.Red;
  light->Green = source.Green;
  light->Blue = source.Blue;
  light->Range = source.Range;
  FillTrack(&light->PositionTrack, KEY_VECTOR3, source.PositionKeys);
  TVector3 position = {0, 0, 0};
  if (source.PositionKeys.Values.empty())
    Warn(file, "light %d has no position key; it stays at the origin", index + 1);
  else
    position = source.PositionKeys.Values[0];
  D3DLIGHT9& d3d = light->Light;
  // Clearing the structure sets the linear and quadratic attenuation to 0. With Attenuation0 at 1
  // below, Direct3D's divisor is 1 at every distance, so the light does not fade before it ends at
  // Range.
  d3d = D3DLIGHT9{};
  d3d.Type = D3DLIGHT_POINT;
  d3d.Diffuse = {source.Red, source.Green, source.Blue, 0.0f};
  d3d.Position = {position.x, position.y, position.z};
  d3d.Range = source.Range;
  d3d.Attenuation0 = 1.0f;
  light->Loaded = true;
}

} // namespace

// The ids go back to the pool before their list is cleared, or they would be lost. DrawOrder
// points into Objects and must not outlive its contents. Fog settings are not touched here; Load
// and Build reset them separately.
void CScene::Release() {
  if (g_Pool)
    for (int32_t id : MaterialIds) g_Pool->ReleaseMaterial(id);
  MaterialIds.clear();
  MaterialNames.clear();
  DrawOrder.clear();
  Objects.clear();
  Cameras.clear();
  Lights.clear();
  ObjectNames.clear();
  CameraNames.clear();
  LightNames.clear();
  MaterialCount = ObjectCount = CameraCount = LightCount = 0;
  StartFrame = EndFrame = FramesPerSecond = SceneTime = 0.0f;
  CurrentCamera = 0;
  Loaded = false;
}

// Run for each new scene, so that fog set by events in the last one does not carry over.
void CScene::ResetFog() {
  FogEnable = false;
  FogColor[0] = FogColor[1] = FogColor[2] = 0.0f;
  FogNear = 0.25f;
  FogFar = 0.5f;
}

// The old scene is released before the file is opened, so a failed load leaves an empty scene with
// Loaded false, not the previous one.
bool CScene::Load(const char* file) {
  Release();
  ResetFog();
  CFile in;
  if (!in.Open(file)) return false;
  // A negative size counts as 0, as it would turn into a huge number in size_t. An empty file
  // skips the read and is left to ReadSceneFile to judge.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(in.Size, 0)));
  if (!bytes.empty() && in.Read(bytes.data(), static_cast<int>(bytes.size()), 1) != 1) {
    LogPrint("ERR: Can't read scene %s\n", file);
    return false;
  }
  in.Close();
  TSceneFile records;
  std::string error;
  // The whole file is parsed into records first, so a refused file never leaves a partly built
  // scene.
  if (!ReadSceneFile(bytes.data(), bytes.size(), &records, &error)) {
    LogPrint("ERR: Can't load scene %s: %s\n", file, error.c_str());
    return false;
  }
  return Build(records, file);
}

// Starts from an empty scene even when not called through Load. Materials come first because the
// objects need their ids and texture flags. A material that fails to load is logged and does not
// stop the build.
bool CScene::Build(const TSceneFile& records, const char* file) {
  Release();
  ResetFog();
  StartFrame = FiniteOr(records.StartFrame, 0.0f);
  EndFrame = FiniteOr(records.EndFrame, 0.0f);
  FramesPerSecond = FiniteOr(records.FramesPerSecond, 0.0f);
  // A replaced value always differs from its record: infinity is not 0, and NaN is unequal to
  // everything. Finite values compare equal and give no warning.
  if (StartFrame != records.StartFrame || EndFrame != records.EndFrame || FramesPerSecond != records.FramesPerSecond)
    Warn(file, "the header's frame numbers or frame rate are not numbers; they are taken as 0");
  MaterialCount = static_cast<uint16_t>(records.MaterialNames.size());
  ObjectCount = static_cast<uint16_t>(records.Objects.size());
  CameraCount = static_cast<uint16_t>(records.Cameras.size());
  LightCount = static_cast<uint16_t>(records.Lights.size());

  for (size_t m = 0; m < records.MaterialNames.size(); ++m) {
    const std::string name = FixedName(records.MaterialNames[m].data(), kMaterialNameSize);
    if (name.size() == kMaterialNameSize)
      Warn(file, "material name %zu fills all %d bytes without a NUL and is cut there", m + 1, kMaterialNameSize);
    const int32_t id = g_Pool ? g_Pool->AddMaterial<CMaterial>(name.c_str()) : -1;
    if (id < 0) LogPrint("ERR: Can't load material %s\n", name.c_str());
    // Name and id are added even after a failure, because faces refer to materials by position in
    // these lists.
    MaterialNames.push_back(name);
    MaterialIds.push_back(id);
  }
  const int textureFlags = SceneTextureFlags(MaterialIds);

  // Sized once before the loop: DrawOrder takes the addresses of the elements, and growing the
  // vector later would leave them dangling.
  Objects.resize(ObjectCount);
  for (int i = 0; i < ObjectCount; ++i) {
    CObjectBuilder(file, records.Objects[i], i).Build(&Objects[i], *this, textureFlags);
    ObjectNames.push_back(Objects[i].Name);
    DrawOrder.push_back(&Objects[i]);
  }
  if (CameraCount == 0) Warn(file, "it has no camera, so it shows only its background");
  Cameras.resize(CameraCount);
  for (int i = 0; i < CameraCount; ++i) {
    BuildCamera(file, i, records.Cameras[i], &Cameras[i]);
    // Cameras, like the lights below, are named by number from 1, so item 0 is called "1".
    CameraNames.push_back(std::to_string(i + 1));
  }
  Lights.resize(LightCount);
  for (int i = 0; i < LightCount; ++i) {
    BuildLight(file, i, records.Lights[i], &Lights[i]);
    LightNames.push_back(std::to_string(i + 1));
  }
  CurrentCamera = 0;
  SceneTime = 0.0f;
  Loaded = true;
  return true;
}
