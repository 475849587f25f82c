/*
 * Evaluates a camera for one frame and exposes its settings as numbered variables. Update reads
 * the tracks into Eye, Target and FieldOfView, where the drawing code picks them up. Offsets and
 * noise set through SetVar show from the next Update on, while the field of view is rewritten at
 * once.
 */
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "scene/music.h"
#include "scene/scene.h"

namespace {

// These numbers tie the table rows to the cases in SetVar and GetVar, so a new variable needs all
// three.
enum CameraVarIndex {
  CAM_FFT_CHAN,
  CAM_FFT_X_OFF,
  CAM_FFT_Y_OFF,
  CAM_FFT_Z_OFF,
  CAM_NOISE_SCALE,
  CAM_NOISE,
  CAM_MANUAL_FOV,
  CAM_FOV,
};

const TVar kCameraVars[] = {
    {VAR_EDIT_BOX, CAM_FFT_CHAN, "FFT Chan", 0, {}, 0, {}},
    {VAR_SLIDER, CAM_FFT_X_OFF, "FFT X-Off", 1, {}, 0, {}},
    {VAR_SLIDER, CAM_FFT_Y_OFF, "FFT Y-Off", 1, {}, 0, {}},
    {VAR_SLIDER, CAM_FFT_Z_OFF, "FFT Z-Off", 1, {}, 0, {}},
    {VAR_SLIDER, CAM_NOISE_SCALE, "Noise Scale", 0, {}, 0, {}},
    {VAR_SLIDER, CAM_NOISE, "Noise", 1, {}, 0, {}},
    {VAR_CHECK_BOX, CAM_MANUAL_FOV, "Manual Fov", 1, {}, 0, {}},
    {VAR_SLIDER, CAM_FOV, "Fov", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

void CSceneCamera::Update(float frame) {
  if (!ManualFov) {
    FovTrack.SetTime(frame);
    // Seeded with the current value, which stays if GetValue writes nothing.
    TVector1 fov = {FieldOfView};
    FovTrack.GetValue(fov);
    FieldOfView = fov.x;
  }
  EyeTrack.SetTime(frame);
  EyeTrack.GetValue(Eye);
  // The target is left unshaken, so noise turns the view as well as moving the eye.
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
  // An offset of 0.5 is neutral; 0.75 with a music value of 0.2 pushes by 50.
  const float offset[3] = {FftOffset.x, FftOffset.y, FftOffset.z};
  for (int axis = 0; axis < 3; ++axis)
    *eye[axis] += static_cast<float>(std::rand() % 32768) * d * 1.5259022e-05f + (offset[axis] - 0.5f) * w * 1000.0f;
}

const TVar* CSceneCamera::Vars() { return kCameraVars; }

void CSceneCamera::SetVar(int32_t var, const void* value) {
  if (!value) return;
  // The type behind value depends on the variable: text for the channel, one byte for the check
  // box, a float otherwise.
  const auto slider = [value] { return *static_cast<const float*>(value); };
  switch (var) {
    case CAM_FFT_CHAN: FftChan = ParseInt(static_cast<const char*>(value)); break;
    case CAM_FFT_X_OFF: FftOffset.x = slider(); break;
    case CAM_FFT_Y_OFF: FftOffset.y = slider(); break;
    case CAM_FFT_Z_OFF: FftOffset.z = slider(); break;
    case CAM_NOISE_SCALE: NoiseScale = slider(); break;
    case CAM_NOISE: Noise = slider(); break;
    case CAM_MANUAL_FOV:
      ManualFov = *static_cast<const uint8_t*>(value) != 0;
      FovFromSlider();
      break;
    case CAM_FOV:
      // The default 0.2 gives (36 + 30) / 90, about 0.733 radians. Without ManualFov the next
      // Update reads the track again.
      Fov = slider();
      FovFromSlider();
      break;
    default: break;
  }
}

const void* CSceneCamera::GetVar(int32_t var) {
  switch (var) {
    // Sixteen bytes hold any 32-bit int with its NUL; the other answers point into the camera
    // itself.
    case CAM_FFT_CHAN: std::snprintf(FftChanText, sizeof FftChanText, "%d", FftChan); return FftChanText;
    case CAM_FFT_X_OFF: return &FftOffset.x;
    case CAM_FFT_Y_OFF: return &FftOffset.y;
    case CAM_FFT_Z_OFF: return &FftOffset.z;
    case CAM_NOISE_SCALE: return &NoiseScale;
    case CAM_NOISE: return &Noise;
    case CAM_MANUAL_FOV: return &ManualFov;
    case CAM_FOV: return &Fov;
    default: return nullptr;
  }
}
