#include "scene/scene.h"

#include <cstdlib>

#include "scene/music.h"

void CScene::SetTime(float seconds) {
  SceneTime = seconds;
  const float frame = FramesPerSecond * seconds;
  for (CSceneObject& object : Objects) object.Update(frame);
  // Other cameras keep the values of their last update; lights are never evaluated.
  if (CurrentCamera >= 0 && CurrentCamera < static_cast<int32_t>(Cameras.size())) Cameras[CurrentCamera].Update(frame);
}

void CSceneCamera::Update(float frame) {
  if (!ManualFov) {
    FovTrack.SetTime(frame);
    TVector1 fov = {FieldOfView};
    FovTrack.GetValue(fov);
    FieldOfView = fov.x;
  }
  EyeTrack.SetTime(frame);
  EyeTrack.GetValue(Eye);
  ApplyNoise();
  TargetTrack.SetTime(frame);
  TargetTrack.GetValue(Target);
}

// Shakes the eye by a random amount up to half of Noise x NoiseScale x 1000 and pushes it along each axis
// with the music. The eye is read from its track on every update, so the offsets never accumulate.
void CSceneCamera::ApplyNoise() {
  const float w = MusicValue(FftChan);
  const float d = Noise * NoiseScale * 1000.0f;
  float* eye[3] = {&Eye.x, &Eye.y, &Eye.z};
  const float offset[3] = {FftOffset.x, FftOffset.y, FftOffset.z};
  for (int axis = 0; axis < 3; ++axis)
    *eye[axis] += static_cast<float>(std::rand() % 32768) * d * 1.5259022e-05f + (offset[axis] - 0.5f) * w * 1000.0f;
}
