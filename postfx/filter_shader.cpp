/*
 * Draws a layer through a loaded shader whose variables come from the filter's definition. Init
 * loads the shader first, since the technique list is read from it, then fills two parallel lists:
 * Vars describes each variable and Bindings holds its value and register, both under the same
 * index. SetVar writes into Bindings, and Draw sends those values to the shader constants before
 * it runs the passes of the chosen technique. End releases the pool's shader and textures and
 * empties both lists.
 */
#include "postfx/filter_shader.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "base/text.h"
#include "base/xml_read.h"
#include "fx/fx.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader.h"
#include "render/shader_constants.h"
#include "render/vertex_formats.h"

namespace {

// Must match the size of the Textures array, which the loops here index up to this limit.
constexpr int kMaxTextures = 3;
constexpr int kMaxOptions = 16;

// Names and options longer than a descriptor holds are cut to 15 characters.
template <size_t N>
void CopyVarText(char (&dst)[N], const char* src) {
  // snprintf ends the text with a zero even when it cuts it. A null source, which GetText returns
  // for an empty element, becomes an empty string.
  std::snprintf(dst, N, "%s", src ? src : "");
}

TVar NewVar(int32_t varClass, int32_t index, const char* name, uint8_t flag) {
  TVar var{};
  var.Class = varClass;
  var.Index = index;
  var.Flag = flag;
  CopyVarText(var.Name, name);
  return var;
}

TShaderBinding NewBinding(int32_t valueType, int32_t reg) {
  TShaderBinding binding{};
  binding.ValueType = valueType;
  binding.Register = reg;
  return binding;
}

// Constants are fed as floats whatever the variable's type, so the union has to be read through
// its ValueType: an Int of 3 becomes 3.0, and a nonzero Byte becomes 1.0.
float BindingValue(const TShaderBinding& binding) {
  switch (binding.ValueType) {
    case BINDING_BYTE: return binding.Value.Byte ? 1.0f : 0.0f;
    case BINDING_INT: return static_cast<float>(binding.Value.Int);
    default: return binding.Value.Float;
  }
}

} // namespace

bool CFilterShader::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  const char* shader = XmlGetText(filter, "shader", nullptr);
  if (!shader) return Fail();
  ShaderId = g_Pool->LoadShader(shader);
  if (ShaderId < 0) {
    LogPrint("ERR: Can't load Shader %s from Filter %s\n", shader, Name.c_str());
    return Fail();
  }
  // A missing texture is only logged and does not make Init fail.
  LoadTextures(filter);

  // The extra one is "Technique": two declared variables give NumVars 3, three bindings, and four
  // Vars records with the end record.
  NumVars = XmlCount(filter, "var") + 1;
  Vars.reserve(NumVars + 1);
  Bindings.reserve(NumVars);
  AddTechniqueVar();
  int32_t index = 1;
  for (const tinyxml2::XMLElement* var = filter->FirstChildElement("var"); var; var = var->NextSiblingElement("var"))
    AddDeclaredVar(index++, var);
  // The end record has no binding, so it must come last and stay outside NumVars for the two lists
  // to line up.
  Vars.push_back(NewVar(VAR_END, 0, "", 0));
  return true;
}

// With the flag cleared, a later End, such as the destructor's, returns at once.
bool CFilterShader::Fail() {
  Initialised = false; // nothing is held yet: the shader is the first thing loaded
  return false;
}

void CFilterShader::LoadTextures(const tinyxml2::XMLElement* filter) {
  if (XmlCount(filter, "texture") > kMaxTextures)
    LogPrint("WAR: FilterShader %s specified more than 3 textures, discarding rest\n", Name.c_str());
  const tinyxml2::XMLElement* texture = filter->FirstChildElement("texture");
  // A texture that fails still uses up its slot, so the ones after it keep their stages: if the
  // first is missing, the second is still bound to stage 2.
  for (int slot = 0; slot < kMaxTextures && texture; ++slot, texture = texture->NextSiblingElement("texture")) {
    const char* file = texture->Attribute("file");
    if (!file) {
      LogPrint("ERR: Texture file not specified from FilterShader %s\n", Name.c_str());
      continue;
    }
    Textures[slot] = g_Pool->LoadTexture(file, 0);
    if (Textures[slot] < 0) {
      LogPrint("ERR: Can't load texture %s from FilterShader %s\n", file, Name.c_str());
      Textures[slot] = -1;
    }
  }
}

void CFilterShader::AddTechniqueVar() {
  TVar technique = NewVar(VAR_COMBO_BOX, 0, "Technique", 0);
  const CShader* shader = g_Pool->GetShader(ShaderId);
  static_assert(kMaxTechniques <= kMaxOptions, "every technique has an option");
  technique.NumOptions = shader->TechniqueCount;
  for (int32_t i = 0; i < technique.NumOptions; ++i) CopyVarText(technique.Options[i], shader->TechniqueNames[i]);
  Vars.push_back(technique);
  // Register -1 keeps this value out of the constants; Draw passes it to the shader's Begin as the
  // technique number instead.
  Bindings.push_back(NewBinding(BINDING_INT, -1));
}

// Each branch appends exactly one record to Vars and one to Bindings; a new class must do the
// same, or the indices of later variables no longer match.
void CFilterShader::AddDeclaredVar(int32_t index, const tinyxml2::XMLElement* var) {
  const char* varClass = XmlGetAttr(var, "varclass", "");
  const char* name = XmlGetText(var, "name", "unnamed");
  const int32_t reg = FindShaderConstant(XmlGetText(var, "register", "V_Var1"));
  // StrEqualNoCase gives 0 for a match, as strcmp does.
  if (StrEqualNoCase(varClass, "CHECK_BOX") == 0) {
    Vars.push_back(NewVar(VAR_CHECK_BOX, index, name, 1));
    Bindings.push_back(NewBinding(BINDING_BYTE, reg));
    Bindings.back().Value.Byte = XmlGetFloat(var, "value", 0) != 0 ? 1 : 0;
  } else if (StrEqualNoCase(varClass, "COMBO_BOX") == 0) {
    TVar combo = NewVar(VAR_COMBO_BOX, index, name, 1);
    // Options beyond the sixteenth are dropped, which keeps the writes within the descriptor's
    // list.
    for (const tinyxml2::XMLElement* option = var->FirstChildElement("option");
         option && combo.NumOptions < kMaxOptions; option = option->NextSiblingElement("option"))
      CopyVarText(combo.Options[combo.NumOptions++], option->GetText());
    Vars.push_back(combo);
    Bindings.push_back(NewBinding(BINDING_INT, reg));
    Bindings.back().Value.Int = XmlGetInt(var, "value", 0);
  } else if (StrEqualNoCase(varClass, "SLIDER") == 0) {
    Vars.push_back(NewVar(VAR_SLIDER, index, name, 1));
    Bindings.push_back(NewBinding(BINDING_FLOAT, reg));
    Bindings.back().Value.Float = XmlGetFloat(var, "value", 0);
  } else {
    // Listed so the numbering of the variables after it holds, but it takes no value and drives nothing.
    LogPrint("WAR: FilterShader %s: variable %s has unsupported class \"%s\"\n", Name.c_str(), name, varClass);
    Vars.push_back(NewVar(VAR_EDIT_BOX, index, name, 1));
    Bindings.push_back(NewBinding(BINDING_FLOAT, -1));
  }
}

// The Initialised check and the ids reset to -1 let End run again from the destructor without
// releasing anything twice.
void CFilterShader::End() {
  if (!Initialised) return;
  for (int32_t& texture : Textures) {
    if (texture >= 0) g_Pool->ReleaseTexture(texture);
    texture = -1;
  }
  if (ShaderId >= 0) g_Pool->ReleaseShader(ShaderId);
  ShaderId = -1;
  Vars.clear();
  Bindings.clear();
  NumVars = 0;
  CFilter::End();
}

void CFilterShader::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  // Starts at 1 because binding 0 is the technique. Registers below 1 are skipped, which covers
  // the unsupported classes.
  for (int32_t i = 1; i < NumVars; ++i) {
    if (Bindings[i].Register < 1) continue;
    const float value = BindingValue(Bindings[i]);
    SetShaderConstant(Bindings[i].Register, &value);
  }
  renderer->ApplyDefaultStates();
  CShader* shader = g_Pool->GetShader(ShaderId);
  if (!shader) return;
  const int passes = shader->Begin(Bindings[0].Value.Int);
  for (int pass = 0; pass < passes; ++pass) {
    // The layer goes to stage 0 and slots 0 to 2 to stages 1 to 3, again for each pass, so that no
    // pass depends on the bindings the one before it left.
    g_Pool->BindTexture(info->Target, 0);
    for (int slot = 0; slot < kMaxTextures; ++slot) g_Pool->BindTexture(Textures[slot], slot + 1);
    shader->BeginPass(pass);
    // Comes after BeginPass so that the layer's blend is applied on top of the states the pass
    // sets.
    SetupBlend(renderer, info, layerAlpha);
    DrawShaderQuad(renderer, info);
    shader->EndPass();
  }
  shader->End();
}

void CFilterShader::DrawShaderQuad(CRenderer* renderer, const TFXTargetInfo* info) {
  // With identity transforms the corner positions, -1 to 1, are already clip coordinates and cover
  // the whole viewport.
  renderer->SetIdentityTransforms();
  auto* v = static_cast<TParticleVertex*>(renderer->LockVertices(VF_PARTICLE, 4));
  // Returning here skips only the quad; the caller still ends the pass.
  if (!v) return;
  const float* uv0 = info->SourceUV0;
  const float* uv1 = info->SourceUV1;
  // Clockwise from the top left, as the fan needs. The top edge, y = 1, takes uv0's V because V
  // grows downwards.
  const float corners[4][4] = {
      {-1, 1, uv0[0], uv0[1]}, {1, 1, uv1[0], uv0[1]}, {1, -1, uv1[0], uv1[1]}, {-1, -1, uv0[0], uv1[1]}};
  for (int i = 0; i < 4; ++i) {
    v[i] = TParticleVertex{};
    v[i].Position[0] = corners[i][0];
    v[i].Position[1] = corners[i][1];
    v[i].Color = 0xFFFFFFFF;
    // Both coordinate sets get the same values, so a shader may sample with either.
    for (int set = 0; set < 2; ++set) {
      v[i].Tex[set][0] = corners[i][2];
      v[i].Tex[set][1] = corners[i][3];
    }
  }
  renderer->UnlockVertices(VF_PARTICLE);
  renderer->DrawLocked(VF_PARTICLE, D3DPT_TRIANGLEFAN, 2);
}

void CFilterShader::SetVar(int32_t var, const void* value) {
  if (var < 0 || var >= NumVars || !value) return;
  if (Vars[var].Class == VAR_EDIT_BOX) return; // its value is text of any length; nothing reads it
  // A check box value is a single byte, so copying four could read past the caller's variable.
  const size_t size = Bindings[var].ValueType == BINDING_BYTE ? 1 : 4;
  std::memcpy(&Bindings[var].Value, value, size);
}

// The pointer leads into Bindings, so it shows later SetVar calls and is valid only until End
// clears the list.
const void* CFilterShader::GetVar(int32_t var) {
  if (var < 0 || var >= NumVars) return nullptr;
  return &Bindings[var].Value;
}

// Readers stop at the end record, which exists only between a successful Init and End.
const TVar* CFilterShader::GetVars() { return Vars.data(); }
