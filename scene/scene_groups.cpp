// The scene's four object groups as layouts and timeline events address them: group, item, variable.
#include "scene/scene.h"

namespace {

// Indexed by group code, so the order must follow the SCENE_ constants; GroupName tests the range
// before reading here.
const char* const kGroupNames[SCENE_GROUP_COUNT] = {"Objects", "Lights", "Cameras", "Fog"};

// A number ties three places together: the row in kFogVars and the cases in SetFogVar and
// GetFogVar.
enum FogVarIndex { FOG_ENABLE, FOG_RED, FOG_GREEN, FOG_BLUE, FOG_NEAR, FOG_FAR };

// The VAR_END row closes the list: GroupVars hands out a bare pointer without a count, so the end
// can only be told by that row.
const TVar kFogVars[] = {
    {VAR_CHECK_BOX, FOG_ENABLE, "Enable Fog", 1, {}, 0, {}},
    {VAR_SLIDER, FOG_RED, "Red", 1, {}, 0, {}},
    {VAR_SLIDER, FOG_GREEN, "Green", 1, {}, 0, {}},
    {VAR_SLIDER, FOG_BLUE, "Blue", 1, {}, 0, {}},
    {VAR_SLIDER, FOG_NEAR, "Near", 1, {}, 0, {}},
    {VAR_SLIDER, FOG_FAR, "Far", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

// The item of a list that index names, or null outside it (timeline events pass -1 for a name not found).
template <typename T>
T* Item(std::vector<T>& items, int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(items.size()) ? &items[index] : nullptr;
}

} // namespace

const char* CScene::GroupName(int32_t group) {
  return group >= 0 && group < SCENE_GROUP_COUNT ? kGroupNames[group] : nullptr;
}

// The text belongs to the scene's name list and stays valid only while that list is unchanged. Fog
// has a single item, 0, with a constant name.
const char* CScene::ItemName(int32_t group, int32_t item) const {
  const std::vector<std::string>* names = nullptr;
  switch (group) {
    case SCENE_OBJECTS: names = &ObjectNames; break;
    case SCENE_LIGHTS: names = &LightNames; break;
    case SCENE_CAMERAS: names = &CameraNames; break;
    case SCENE_FOG: return item == 0 ? "Fog" : nullptr;
    default: return nullptr;
  }
  // The default case has already returned, so names is set by now.
  return item >= 0 && item < static_cast<int32_t>(names->size()) ? (*names)[item].c_str() : nullptr;
}

const TVar* CScene::GroupVars(int32_t group) {
  switch (group) {
    case SCENE_OBJECTS: return CSceneObject::Vars();
    case SCENE_LIGHTS: return CSceneLight::Vars();
    case SCENE_CAMERAS: return CSceneCamera::Vars();
    case SCENE_FOG: return kFogVars;
    default: return nullptr;
  }
}

// The variable decides what value points to: a slider reads a float, a check box one byte, a combo
// box an int32_t, the edit box text. An unknown group, item or number changes no variable.
void CScene::SetVar(int32_t group, int32_t item, int32_t var, const void* value) {
  switch (group) {
    case SCENE_OBJECTS:
      // A change applies to the objects as they stand at the current time (switching a deformer off, say,
      // keeps what it made then).
      UpdateObjects();
      if (CSceneObject* object = Item(Objects, item)) object->SetVar(var, value);
      break;
    case SCENE_LIGHTS:
      if (CSceneLight* light = Item(Lights, item)) light->SetVar(var, value);
      break;
    case SCENE_CAMERAS:
      if (CSceneCamera* camera = Item(Cameras, item)) camera->SetVar(var, value);
      break;
    case SCENE_FOG:
      if (item == 0) SetFogVar(var, value);
      break;
    default: break;
  }
}

// Apart from the objects' XformChan, which is printed into a buffer, the result is the address of
// the live field, so a later SetVar shows through it. Unlike SetVar, this does not update the
// objects first.
const void* CScene::GetVar(int32_t group, int32_t item, int32_t var) {
  switch (group) {
    case SCENE_OBJECTS: {
      CSceneObject* object = Item(Objects, item);
      return object ? object->GetVar(var) : nullptr;
    }
    case SCENE_LIGHTS: {
      CSceneLight* light = Item(Lights, item);
      return light ? light->GetVar(var) : nullptr;
    }
    case SCENE_CAMERAS: {
      CSceneCamera* camera = Item(Cameras, item);
      return camera ? camera->GetVar(var) : nullptr;
    }
    case SCENE_FOG: return item == 0 ? GetFogVar(var) : nullptr;
    default: return nullptr;
  }
}

void CScene::SetFogVar(int32_t var, const void* value) {
  if (!value) return;
  // Called only in the slider cases: for FOG_ENABLE value points to a single byte, and reading a
  // float there would run past it.
  const auto slider = [value] { return *static_cast<const float*>(value); };
  switch (var) {
    case FOG_ENABLE: FogEnable = *static_cast<const uint8_t*>(value) != 0; break;
    case FOG_RED: FogColor[0] = slider(); break;
    case FOG_GREEN: FogColor[1] = slider(); break;
    case FOG_BLUE: FogColor[2] = slider(); break;
    case FOG_NEAR: FogNear = slider(); break;
    case FOG_FAR: FogFar = slider(); break;
    default: break;
  }
}

const void* CScene::GetFogVar(int32_t var) {
  switch (var) {
    case FOG_ENABLE: return &FogEnable;
    case FOG_RED: return &FogColor[0];
    case FOG_GREEN: return &FogColor[1];
    case FOG_BLUE: return &FogColor[2];
    case FOG_NEAR: return &FogNear;
    case FOG_FAR: return &FogFar;
    default: return nullptr;
  }
}
