#pragma once
// A loaded 3D scene: its materials, mesh objects, cameras and point lights, the fog settings, and the scene
// clock that turns seconds into frames and evaluates every animated quantity.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9types.h"
#include "platform/d3dx9/d3dx9math.h"
#include "scene/linear_track.h"
#include "scene/path_spline.h"
#include "scene/scene_object.h"

struct TSceneFile;

class CSceneCamera {
 public:
  // Evaluates the field of view (unless set by hand), the eye with its music-driven offsets, and the target.
  void Update(float frame);

  bool Loaded = false;
  uint16_t FovKeyCount = 0, PositionKeyCount = 0, TargetKeyCount = 0;
  PathSpline EyeTrack, TargetTrack;
  LinearTrack FovTrack; // TVector1 keys, radians
  float FieldOfView = 0.0f;
  TVector3 Eye = {0, 0, 0};
  TVector3 Target = {0, 0, 0};
  int32_t FftChan = 0;
  TVector3 FftOffset = {0.5f, 0.5f, 0.5f};
  float NoiseScale = 0.0f;
  float Noise = 0.0f;
  bool ManualFov = false;
  float Fov = 0.2f;

 private:
  void ApplyNoise();
};

class CSceneLight {
 public:
  bool Loaded = false;
  uint16_t PositionKeyCount = 0;
  float Red = 0, Green = 0, Blue = 0;
  float Range = 0;
  LinearTrack PositionTrack; // kept; a light stays at its first position key
  D3DLIGHT9 Light = {};
  float Intens = 1.0f;
};

class CScene {
 public:
  CScene() = default;
  ~CScene() { Release(); }
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;

  // Reads a scene file front to back and builds everything it describes. A damaged file is either repaired
  // (with a warning naming the file and what was wrong) or refused (an error line, false, nothing loaded).
  bool Load(const char* file);
  // Builds the scene from file records already read; file names the source in log lines.
  bool Build(const TSceneFile& records, const char* file);
  // Releases the materials and everything else a load built; the scene is then empty and not loaded.
  void Release();

  // Scene time in seconds; every object and the current camera are evaluated at FramesPerSecond x t.
  void SetTime(float seconds);
  void Advance(float seconds) { SetTime(SceneTime + seconds); }

  bool Loaded = false;
  float StartFrame = 0, EndFrame = 0, FramesPerSecond = 0;
  uint16_t MaterialCount = 0, ObjectCount = 0, CameraCount = 0, LightCount = 0;
  float SceneTime = 0.0f;
  int32_t CurrentCamera = 0;
  D3DXMATRIX View, Projection, ViewProjection; // written when the scene is drawn
  std::vector<int32_t> MaterialIds;            // one pool id per material name; negative when it did not load
  std::vector<std::string> MaterialNames;
  std::vector<CSceneObject> Objects;
  std::vector<CSceneCamera> Cameras;
  std::vector<CSceneLight> Lights;
  std::vector<CSceneObject*> DrawOrder;
  std::vector<std::string> ObjectNames, CameraNames, LightNames;
  bool FogEnable = false;
  float FogColor[3] = {0, 0, 0};
  float FogNear = 0.25f;
  float FogFar = 0.5f;

 private:
  void ResetFog();
};
