#pragma once
// One mesh object of a loaded scene: its triangles, per-corner texture coordinates, morph frames and
// transform tracks, the normals, tangents and binormals derived from them at load, its current animated
// state (written by Update and the deformers, read when drawing) and the variables layouts and timeline
// events set through the scene's "Objects" group.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9math.h"
#include "plugin-api/var.h"
#include "render/static_vertices.h"
#include "scene/linear_track.h"
#include "scene/scene_file.h"

// The faces of one material of the scene, by index, ascending.
struct TMaterialGroup {
  int32_t MaterialId = -1; // pool id; negative when the material did not load
  int32_t FaceCount = 0;
  std::vector<int32_t> FaceIndices;
  // The group's vertices kept on the device while its object keeps its shape, and the layout they were written
  // in (-1: none yet).
  CStaticVertices StillVertices;
  int32_t StillLayout = -1;
};

enum MorphModeCode { MORPH_NONE = 0, MORPH_A = 1, MORPH_Y = 2, MORPH_G = 3, MORPH_T = 4 };

enum ObjectVarIndex {
  OBJ_RENDER_MODE,
  OBJ_WAVE_XFORM,
  OBJ_XFORM_CHAN,
  OBJ_MORPH_MODE,
  OBJ_MORPH_SCALE,
  OBJ_MORPH_SPEED,
  OBJ_MORPH_X,
  OBJ_MORPH_Y,
  OBJ_MORPH_Z,
};

class CSceneObject {
 public:
  CSceneObject();

  // Evaluates the object at frame f (or at the music's place when WaveXform is on): the morph-frame blend,
  // the transform tracks that have two keys or more, the world matrix and the deformer.
  void Update(float frame);
  // True when Update leaves the vertices, normals and texture coordinates as they are: no morph frames to blend
  // and no deformer.
  bool KeepsItsShape() const;

  // Load time: face and vertex normals, tangents and binormals from frame 0; the current normals start as
  // copies. Never recomputed afterwards.
  void DeriveGeometry();
  // World = Scale x Rotation x Translation from the current parts.
  void ComposeWorld();

  // The "Objects" variables (see ObjectVarIndex). Set ignores an unknown number or a null value; get
  // answers null for an unknown number.
  static const TVar* Vars();
  void SetVar(int32_t var, const void* value);
  const void* GetVar(int32_t var);

  bool Loaded = false;
  // The header: name and counts, as the object holds them after loading.
  std::string Name;
  uint16_t FaceCount = 0, TexCoordCount = 0, VertexCount = 0, MorphFrameCount = 0;
  uint16_t PositionKeyCount = 0, RotationKeyCount = 0, ScaleKeyCount = 0;
  uint32_t VertexColor = 0xFFFFFFFF;
  bool HasEnvMapTexture = false, HasEnvMapFlatTexture = false;
  std::vector<TFace> Faces;             // winding reversed from the file's
  std::vector<TTexCoord> FileTexCoords; // as read, flipped with the faces
  LinearTrack MorphTrack;               // time-only keys, one per morph frame
  std::vector<TVector3> RestVertices;   // MorphFrameCount frames of VertexCount; frame 0 is the rest pose
  std::vector<TVector3> RestFaceNormals, RestVertexNormals, Tangents, Binormals;
  LinearTrack TranslationTrack, RotationTrack, ScaleTrack;
  std::vector<TMaterialGroup> Groups; // one per material name of the scene
  float Depth = 0.0f;                 // sort key for drawing
  float ObjectTime = 0.0f;            // frame of the last Update
  std::vector<TTexCoord> TexCoords;   // for drawing: FileTexCoords unless "MorphG" rewrites them
  std::vector<TTexCoord> SphereTexCoords, FlatSphereTexCoords; // filled when drawing
  std::vector<TVector3> Vertices;                              // current positions
  TVector3 Translation = {0, 0, 0};
  TVector4 Rotation = {0, 0, 0, 1};
  TVector3 Scale = {1, 1, 1};
  std::vector<TVector3> FaceNormals, VertexNormals;
  D3DXMATRIX TranslationMatrix, RotationMatrix, ScaleMatrix, World;
  float FrameSpan = 0.0f;

  int32_t RenderMode = 0;
  bool WaveXform = false;
  int32_t XformChan = 0;
  int32_t MorphMode = MORPH_NONE;
  float MorphScale = 1.0f;
  float MorphX = 0.25f, MorphY = 0.25f, MorphZ = 0.25f;
  float MorphSpeed = 0.5f;

 private:
  char XformChanText[16] = {};
};
