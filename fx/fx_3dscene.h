#pragma once
// CFX3DScene ("FX3DScene", "FXEscena3D"): plays a 3D scene file as an effect. The scene runs on the FX's clock
// and draws over a background colour or over a fading copy of its last frame (trails); its objects, lights,
// cameras and fog are the FX's object groups 0 to 3.
#include <memory>

#include "fx/fx.h"

class CScene;

class CFX3DScene : public CFX {
 public:
  CFX3DScene();
  ~CFX3DScene() override;

  // Loads the scene named by the "fxfile" element, relative to the effect's folder.
  bool Init(const tinyxml2::XMLElement* effect) override;
  void End() override;
  void ResetTime() override;
  // Besides the base "SetTime": "SetNextCamera", "SetPrevCamera", "SetRandCamera".
  void Command(const TCommand* command) override;
  void Run(float dt) override;
  void Draw(CRenderer* renderer) override;
  bool KeepsTargetBetweenFrames() const override { return Trails || !ClearEachFrame; }
  const char* GetObjGroupName(int32_t group) override;
  const char* GetObjName(int32_t group, int32_t index) override;
  void SetVar(int32_t group, int32_t object, int32_t var, const void* value) override;
  const void* GetVar(int32_t group, int32_t object, int32_t var) override;
  const TVar* GetVars(int32_t group) override;

  std::unique_ptr<CScene> Scene;
  float AlphaBack = 0.0f;
  float Red = 0.0f, Green = 0.0f, Blue = 0.0f;

 private:
  // The "Camera" option names are this scene's cameras, so each instance has its own list.
  void ListCameras();
  // Moves the scene's clock; its objects are evaluated when drawn, unless every step is to be worked out.
  void SetSceneTime(float seconds);

  TVar Vars[9];
  int32_t CameraCopy = 0;
};
