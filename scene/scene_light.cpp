#include "scene/scene.h"

namespace {

const TVar kLightVars[] = {
    {VAR_SLIDER, 0, "Intens", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

const TVar* CSceneLight::Vars() { return kLightVars; }

void CSceneLight::SetVar(int32_t var, const void* value) {
  if (var != 0 || !value) return;
  Intens = *static_cast<const float*>(value);
  // Until the first setting the light keeps its file colour: the factor 5 applies from here on.
  Light.Diffuse.r = 5.0f * Intens * Red;
  Light.Diffuse.g = 5.0f * Intens * Green;
  Light.Diffuse.b = 5.0f * Intens * Blue;
}

const void* CSceneLight::GetVar(int32_t var) { return var == 0 ? &Intens : nullptr; }
