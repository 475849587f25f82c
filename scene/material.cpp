/*
 * Loads a material from an XML definition or a plain picture and applies it to the device while
 * faces are drawn. Textures and shader are held as pool ids, with -1 for none, and go back to the
 * pool on reload or destruction. Drawing runs Begin, then BeginPass and EndPass around each draw,
 * then End. Without a shader, BeginPass sets up the fixed-function pipeline itself.
 */
#include "scene/material.h"

#include "base/log.h"
#include "base/text.h"
#include "base/xml_document.h"
#include "base/xml_read.h"
#include "platform/system/data_path.h"
#include "render/renderer.h"
#include "render/shader.h"
#include "render/texture.h"

namespace {

bool SwitchedOn(const tinyxml2::XMLElement* texture, const char* name) {
  return StrEqualNoCase(XmlGetAttr(texture, name, ""), "1") == 0;
}

bool Named(const char* file) { return file && *file; }

} // namespace

CMaterial::~CMaterial() { ReleaseResources(); }

void CMaterial::ReleaseResources() {
  // Without a pool there is nowhere to return the ids.
  if (!g_Pool) return;
  for (int s = 0; s < TextureCount; ++s) g_Pool->ReleaseTexture(Textures[s]);
  g_Pool->ReleaseShader(Shader);
  TextureCount = 0;
  // Clearing the ids keeps a later call, such as the destructor's after a failed Load, from
  // returning the same textures twice.
  for (int32_t& id : Textures) id = -1;
  Shader = -1;
}

// Fails only when a plain picture cannot be loaded. A definition counts as loaded even if some of
// its textures or its shader are not; those are just logged.
bool CMaterial::Load(const char* file) {
  ReleaseResources();
  IsDefinition = false;
  Loaded = true;
  FileName = file ? file : "";
  XmlDocument doc;
  // A file that does not parse and one without a top-level material element both give null here,
  // and are then tried as a picture.
  const tinyxml2::XMLElement* material =
      doc.Load(ResolveDataPath(FileName).c_str()) ? doc.FirstChildElement("material") : nullptr;
  if (material) {
    LoadDefinition(material);
    return Loaded;
  }
  // Not a definition: the file is itself the picture of a one-stage material.
  TextureCount = 1;
  Textures[0] = g_Pool->LoadTexture(FileName.c_str(), 0);
  if (Textures[0] < 0) {
    LogPrint("ERR: Can't load Material %s\n", FileName.c_str());
    ReleaseResources();
    Loaded = false;
  }
  return Loaded;
}

void CMaterial::LoadDefinition(const tinyxml2::XMLElement* material) {
  IsDefinition = true;
  if (XmlCount(material, "texture") > kMaterialStages)
    LogPrint("WAR: Material %s specified more than %d textures\n", FileName.c_str(), kMaterialStages);
  // A texture that is not named or does not load keeps its stage, so the later ones stay where they are.
  const tinyxml2::XMLElement* texture = material->FirstChildElement("texture");
  for (; texture && TextureCount < kMaterialStages; texture = texture->NextSiblingElement("texture")) {
    const char* picture = XmlGetAttr(texture, "file", nullptr);
    if (Named(picture)) {
      const int flags = (SwitchedOn(texture, "glow") ? kTextureGlow : 0) |
                        (SwitchedOn(texture, "envmap") ? kTextureEnvMap : 0) |
                        (SwitchedOn(texture, "envmapflat") ? kTextureEnvMapFlat : 0);
      Textures[TextureCount] = g_Pool->LoadTexture(picture, flags);
      if (Textures[TextureCount] < 0)
        LogPrint("ERR: Can't load texture %s on Material %s\n", picture, FileName.c_str());
    } else {
      LogPrint("ERR: Texture file not specified on Material %s\n", FileName.c_str());
    }
    // Counted even after a failure: if the second of three textures is bad, the third still lands
    // in stage 2.
    ++TextureCount;
  }
  if (const tinyxml2::XMLElement* shader = material->FirstChildElement("shader")) {
    const char* effect = XmlGetAttr(shader, "file", nullptr);
    if (!Named(effect)) {
      LogPrint("ERR: Shader file not specified on Material %s\n", FileName.c_str());
    } else {
      Shader = g_Pool->LoadShader(effect);
      if (Shader < 0) LogPrint("ERR: Can't load Shader %s on Material %s\n", effect, FileName.c_str());
    }
  }
}

// DrawObject picks the vertex format by this: true gives VF_MESH, false gives VF_BUMP with its
// tangents and binormals.
bool CMaterial::UsesSimpleVertices() const {
  if (Shader == -1) return true;
  CShader* shader = g_Pool->GetShader(Shader);
  return !shader || shader->HasNoVertexShader();
}

int CMaterial::Begin(int technique) {
  // With no textures the loop below binds nothing, so this is the only call that reaches stage 0.
  g_Pool->BindTexture(-1, 0);
  for (int s = 0; s < TextureCount; ++s) g_Pool->BindTexture(Textures[s], s);
  if (Shader == -1) return 1;
  CShader* shader = g_Pool->GetShader(Shader);
  // A shader id the pool no longer resolves gives 0 passes, so the caller's pass loop draws
  // nothing.
  return shader ? shader->Begin(technique) : 0;
}

void CMaterial::BeginPass(int pass) {
  if (Shader != -1) {
    if (CShader* shader = g_Pool->GetShader(Shader)) shader->BeginPass(pass);
    return;
  }
  IDirect3DDevice9* device = g_Renderer.Device;
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  // Scaling in the world matrix would otherwise change the length of the normals and with it the
  // lighting.
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  // Needed after point sprites, which switch the depth test off and do not restore it.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // A disabled stage ends the texture cascade, so textures bound to stages 1 to 3 do not show in
  // this default pass.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  // Null shaders select the fixed-function pipeline, whatever an earlier effect had set.
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
}

void CMaterial::EndPass() {
  if (Shader == -1) return;
  if (CShader* shader = g_Pool->GetShader(Shader)) shader->EndPass();
}

void CMaterial::End() {
  if (Shader == -1) return;
  if (CShader* shader = g_Pool->GetShader(Shader)) shader->End();
}
