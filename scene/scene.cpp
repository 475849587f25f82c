#include "scene/scene.h"

#include <cstdlib>

void CScene::SetTime(float seconds) {
  MoveClock(seconds);
  UpdateObjects();
}

void CScene::MoveClock(float seconds) {
  SceneTime = seconds;
  ObjectsDue = true;
  // Other cameras keep the values of their last update; lights are never evaluated.
  if (CSceneCamera* camera = ActiveCamera()) camera->Update(FramesPerSecond * seconds);
}

void CScene::UpdateObjects() {
  if (!ObjectsDue) return;
  ObjectsDue = false;
  const float frame = FramesPerSecond * SceneTime;
  for (CSceneObject& object : Objects) object.Update(frame);
}

CSceneCamera* CScene::ActiveCamera() {
  if (CurrentCamera < 0 || CurrentCamera >= static_cast<int32_t>(Cameras.size())) return nullptr;
  return &Cameras[CurrentCamera];
}

void CScene::NextCamera() {
  if (CameraCount == 0) return;
  ++CurrentCamera;
  if (CurrentCamera >= CameraCount) CurrentCamera = 0;
}

void CScene::PrevCamera() {
  if (CameraCount == 0) return;
  --CurrentCamera;
  if (CurrentCamera < 0) CurrentCamera = CameraCount - 1;
}

void CScene::RandomCamera() {
  // With a single camera there is no other to pick: the search for one would never end.
  if (CameraCount < 2) {
    if (CameraCount == 1) CurrentCamera = 0;
    return;
  }
  int32_t pick = CurrentCamera;
  while (pick == CurrentCamera) pick = std::rand() % CameraCount;
  CurrentCamera = pick;
}
