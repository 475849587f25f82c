#pragma once
// A loaded 3D scene: its materials, mesh objects, cameras and point lights, the fog settings, and the scene
// clock that turns seconds into frames and evaluates every animated quantity.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9types.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plugin-api/var.h"
#include "scene/linear_track.h"
#include "scene/path_spline.h"
#include "scene/scene_object.h"

struct TSceneFile;
class CRenderer;

// The object groups through which layouts and timeline events reach a scene's items.
enum SceneGroup { SCENE_OBJECTS = 0, SCENE_LIGHTS = 1, SCENE_CAMERAS = 2, SCENE_FOG = 3, SCENE_GROUP_COUNT = 4 };

class CSceneCamera {
 public:
  // Evaluates the field of view (unless set by hand), the eye with its music-driven offsets, and the target.
  void Update(float frame);

  // The "Cameras" variables. Set ignores an unknown number or a null value; get answers null for an unknown
  // number, and "FFT Chan" as decimal text in a buffer the next such call overwrites.
  static const TVar* Vars();
  void SetVar(int32_t var, const void* value);
  const void* GetVar(int32_t var);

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
  void FovFromSlider() { FieldOfView = (Fov * 180.0f + 30.0f) * 0.011111111f; }

  char FftChanText[16] = {};
};

class CSceneLight {
 public:
  // The "Lights" variable "Intens": the light shines 5 x Intens times its file colour.
  static const TVar* Vars();
  void SetVar(int32_t var, const void* value);
  const void* GetVar(int32_t var);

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
  // Moves the scene clock and evaluates the current camera (its noise draws a random number at every step), but
  // leaves the objects to be evaluated when they are next drawn or changed. An object's state is a function of
  // the last time it was evaluated at (with the variables and music of then), so the steps between are never
  // missed: a seek evaluates only the steps it draws.
  void MoveClock(float seconds);
  // Evaluates the objects at the time the clock was last moved to, if they have not been since.
  void UpdateObjects();

  // Camera switching, wrapping at both ends; a random pick always lands on another camera when there is one.
  void NextCamera();
  void PrevCamera();
  void RandomCamera();
  // The current camera, or null when CurrentCamera names none (a scene without cameras, or an index set from
  // outside): such a scene is not evaluated for a camera and draws nothing.
  CSceneCamera* ActiveCamera();

  // The four object groups (SceneGroup). Names and lists answer null for a group or item that does not exist;
  // set ignores, and get answers null for, an item or variable number out of range.
  static const char* GroupName(int32_t group);
  const char* ItemName(int32_t group, int32_t item) const;
  static const TVar* GroupVars(int32_t group);
  void SetVar(int32_t group, int32_t item, int32_t var, const void* value);
  const void* GetVar(int32_t group, int32_t item, int32_t var);

  // Renders the objects at the time the clock was last moved to, seen from the current camera, into the current target.
  void Draw(CRenderer* renderer);

  bool Loaded = false;
  float StartFrame = 0, EndFrame = 0, FramesPerSecond = 0;
  uint16_t MaterialCount = 0, ObjectCount = 0, CameraCount = 0, LightCount = 0;
  float SceneTime = 0.0f;
  bool ObjectsDue = false; // the clock moved since the objects were last evaluated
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
  void SetFogVar(int32_t var, const void* value);
  const void* GetFogVar(int32_t var);
  // Drawing steps, in the order Draw runs them.
  void SetCamera(const CSceneCamera& camera);
  void SetLights(const CSceneCamera& camera);
  void SetFog();
  void OrderObjects();
  void DrawObject(CRenderer* renderer, CSceneObject& object);
};
