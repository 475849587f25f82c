/*
 * Plays a loaded scene into the FX's target and keeps two clocks, the base Time and the scene's
 * own SceneTime. Run, ResetTime and the "SetTime" command call the base method first and then move
 * the scene to match. Variables of group -1 are answered here and those of other groups are passed
 * on to the scene. Scene is null after a failed load and after End, so the methods that can be
 * called then test it first.
 */
#include "fx/fx_3dscene.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "base/log.h"
#include "base/text.h"
#include "base/xml_read.h"
#include "render/color_byte.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/shader_constants.h"
#include "render/unneeded_work.h"
#include "scene/scene.h"

namespace {

// The values are the var numbers SetVar and GetVar receive, and SV_CAMERA also indexes Vars, so
// the camera row must stay at that position in the table below.
enum SceneFXVarIndex { SV_CAMERA, SV_CLEAR, SV_ALPHA_BACK, SV_RED, SV_GREEN, SV_BLUE, SV_MOTION_BLUR, SV_MOTION_INTENS };

const TVar kSceneFXVars[] = {
    {VAR_COMBO_BOX, SV_CAMERA, "Camera", 1, {}, 0, {}},
    {VAR_CHECK_BOX, SV_CLEAR, "Clear", 1, {}, 0, {}},
    {VAR_SLIDER, SV_ALPHA_BACK, "AlphaBack", 1, {}, 0, {}},
    {VAR_SLIDER, SV_RED, "Red", 1, {}, 0, {}},
    {VAR_SLIDER, SV_GREEN, "Green", 1, {}, 0, {}},
    {VAR_SLIDER, SV_BLUE, "Blue", 1, {}, 0, {}},
    {VAR_CHECK_BOX, SV_MOTION_BLUR, "Motion Blur", 1, {}, 0, {}},
    {VAR_SLIDER, SV_MOTION_INTENS, "Motion Intens", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};
// Eight variables and the end mark. Vars in the class has nine elements too, and the constructor
// copies the whole table into it, so both sizes have to change together.
static_assert(std::size(kSceneFXVars) == 9);

bool IsKeyword(const TCommand* command, const char* keyword) {
  return StrEqualNoCase(command->Keyword.c_str(), keyword) == 0;
}

} // namespace

CFX3DScene::CFX3DScene() { std::copy(std::begin(kSceneFXVars), std::end(kSceneFXVars), Vars); }

// Defined here, where CScene is a complete type, because the unique_ptr needs that to delete the
// scene.
CFX3DScene::~CFX3DScene() { CFX3DScene::End(); }

bool CFX3DScene::Init(const tinyxml2::XMLElement* effect) {
  const char* file = XmlGetText(effect, "fxfile", nullptr);
  Scene = std::make_unique<CScene>();
  AlphaBack = Red = Green = Blue = 0.0f;
  if (file && Scene->Load(file)) {
    // Runs only once the scene has loaded, so on a new FX a failed load leaves Initialised false,
    // which is what Init returns. It must come before Length is set, as it puts Length to 0.
    // Frames 0 to 250 at 25 a second then give a Length of 10 seconds.
    CFX::Init(effect);
    // A scene without a frame rate has no length to play through.
    Length = Scene->FramesPerSecond > 0.0f ? (Scene->EndFrame - Scene->StartFrame) / Scene->FramesPerSecond : 0.0f;
    ListCameras();
  } else {
    Scene.reset();
    if (file)
      LogPrint("ERR: Can't load 3DScene from FXFile %s\n", file);
    else
      LogPrint("ERR: FXFile not specified for a 3DScene\n");
  }
  ResetTime();
  if (!Initialised) End();
  return Initialised;
}

void CFX3DScene::ListCameras() {
  TVar& camera = Vars[SV_CAMERA];
  // Cameras beyond the room in Options get no name in the list, though SetVar still accepts their
  // index. Names too long for an option are cut.
  camera.NumOptions = std::min<int32_t>(Scene->CameraCount, std::size(camera.Options));
  for (int32_t i = 0; i < camera.NumOptions; ++i)
    std::snprintf(camera.Options[i], sizeof camera.Options[i], "%s", Scene->CameraNames[i].c_str());
}

void CFX3DScene::End() {
  if (Initialised) Scene.reset();
  CFX::End();
}

void CFX3DScene::ResetTime() {
  CFX::ResetTime();
  if (Scene) SetSceneTime(0.0f);
}

void CFX3DScene::SetSceneTime(float seconds) {
  if (g_SkipUnneededWork.ObjectsWhenDrawn)
    Scene->MoveClock(seconds);
  else
    Scene->SetTime(seconds);
}

void CFX3DScene::Command(const TCommand* command) {
  CFX::Command(command);
  if (!command || !Scene) return;
  if (IsKeyword(command, "SetTime")) {
    // The base call has already set Time from the same argument; this brings the scene to the same
    // moment.
    if (!command->Args.empty() && !command->Args[0].empty()) SetSceneTime(ParseFloat(command->Args[0].c_str()));
  } else if (IsKeyword(command, "SetNextCamera")) {
    Scene->NextCamera();
  } else if (IsKeyword(command, "SetPrevCamera")) {
    Scene->PrevCamera();
  } else if (IsKeyword(command, "SetRandCamera")) {
    Scene->RandomCamera();
  }
}

void CFX3DScene::Run(float dt) {
  CFX::Run(dt);
  // The step is added to the scene's own clock, not copied from Time, so the two can differ, for
  // instance after FXPARAM_TIME, which sets Time alone.
  if (Scene) SetSceneTime(Scene->SceneTime + dt * Speed);
}

void CFX3DScene::Draw(CRenderer* renderer) {
  const float sinTime = std::sin(Time);
  SetShaderConstant(SC_TIME, &Time);
  SetShaderConstant(SC_SINTIME, &sinTime);
  renderer->SetRenderTarget(Target);
  // Trails override ClearEachFrame: with both on, the background is drawn only when NeedsClear is
  // set, as it is for a fresh target.
  if (NeedsClear || (ClearEachFrame && !Trails)) {
    const D3DCOLOR background =
        ColorByte(AlphaBack) << 24 | ColorByte(Red) << 16 | ColorByte(Green) << 8 | ColorByte(Blue);
    renderer->Clear(true, true, background, 1.0f);
    NeedsClear = false;
    // The trail copy starts as the background, not as what another effect's trails left in the shared copy.
    if (Trails) PassSaveFeedback(renderer, Target);
  } else {
    // The new frame is drawn over the old picture; with trails a copy of that picture is laid over it after.
    if (Trails) PassSaveFeedback(renderer, Target);
    // Depth is still cleared, or the last frame's depths would hide parts of the new one.
    renderer->Clear(false, true, 0, 1.0f);
  }
  if (Scene) Scene->Draw(renderer);
  // Maps a TrailAmount of 0 to 1 onto a strength of 0.2 to 0.8, so 0.5 stays 0.5 and the slider's
  // ends give neither no trail nor a picture that never fades.
  if (Trails) PassDrawFeedback(renderer, Target, TrailAmount * 0.6f + 0.2f);
}

const char* CFX3DScene::GetObjGroupName(int32_t group) { return CScene::GroupName(group); }

const char* CFX3DScene::GetObjName(int32_t group, int32_t index) {
  return Scene ? Scene->ItemName(group, index) : nullptr;
}

const TVar* CFX3DScene::GetVars(int32_t group) { return group == -1 ? Vars : CScene::GroupVars(group); }

void CFX3DScene::SetVar(int32_t group, int32_t object, int32_t var, const void* value) {
  if (group != -1) {
    if (Scene) Scene->SetVar(group, object, var, value);
    return;
  }
  if (!value) return;
  // The caller's value must have the type that goes with the variable: a float for sliders, an
  // int32_t for the camera and a single byte for check boxes.
  const auto slider = [value] { return *static_cast<const float*>(value); };
  switch (var) {
    case SV_CAMERA:
      if (!Scene) break;
      // The index is stored even if no camera has it: with cameras 0 to 2, a 5 stays in
      // CurrentCamera and only the warning tells of it.
      Scene->CurrentCamera = *static_cast<const int32_t*>(value);
      if (!Scene->ActiveCamera() && Scene->CameraCount > 0)
        LogPrint("WAR: 3DScene has no camera %d (cameras 0 to %d); it shows only its background\n",
                 Scene->CurrentCamera, Scene->CameraCount - 1);
      break;
    case SV_CLEAR: ClearEachFrame = *static_cast<const uint8_t*>(value) != 0; break;
    case SV_ALPHA_BACK: AlphaBack = slider(); break;
    case SV_RED: Red = slider(); break;
    case SV_GREEN: Green = slider(); break;
    case SV_BLUE: Blue = slider(); break;
    case SV_MOTION_BLUR: Trails = *static_cast<const uint8_t*>(value) != 0; break;
    case SV_MOTION_INTENS: TrailAmount = slider(); break;
    default: break;
  }
}

const void* CFX3DScene::GetVar(int32_t group, int32_t object, int32_t var) {
  if (group != -1) return Scene ? Scene->GetVar(group, object, var) : nullptr;
  switch (var) {
    case SV_CAMERA:
      if (!Scene) return nullptr;
      // The pointer handed out leads to a copy in the FX, so it outlives the scene, but it shows
      // the camera as it was at this call.
      CameraCopy = Scene->CurrentCamera;
      return &CameraCopy;
    case SV_CLEAR: return &ClearEachFrame;
    case SV_ALPHA_BACK: return &AlphaBack;
    case SV_RED: return &Red;
    case SV_GREEN: return &Green;
    case SV_BLUE: return &Blue;
    case SV_MOTION_BLUR: return &Trails;
    case SV_MOTION_INTENS: return &TrailAmount;
    default: return nullptr;
  }
}
