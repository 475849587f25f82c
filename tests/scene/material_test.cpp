/*
 * Writes small PNG pictures and XML definitions, loads them through g_Pool and checks the
 * materials that come out. AddMaterial turns a file name into an id, Material(id) gives the object
 * behind it, and what went wrong is read from Log(), since a material can load although a texture
 * or shader of it did not. The pool and the renderer's device are shared state: tests compare
 * texture counts before and after, and one sets device states itself to see them replaced.
 * Ownership runs from scene to material to texture, and releasing follows the same way.
 */
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "render/renderer.h"
#include "render/texture.h"
#include "scene/material.h"
#include "scene/scene.h"
#include "scene_fixture.h"
#include "tests/render/render_fixture.h"

namespace {

class MaterialTest : public RenderTest {
 protected:
  // Fills 4x4 pixels with one colour; the last argument of the writer is the row length, 4 pixels
  // x 4 bytes = 16.
  void WritePicture(const std::string& name, D3DCOLOR colour = 0xFF0080FF) {
    std::vector<uint32_t> pixels(4 * 4, colour);
    ASSERT_TRUE(stbi_write_png((Root / name).c_str(), 4, 4, 4, pixels.data(), 16));
  }
  CMaterial* Material(int32_t id) { return g_Pool->GetMaterial<CMaterial>(id); }
};

} // namespace

TEST_F(MaterialTest, APictureIsAOneStageMaterialWithoutShader) {
  WritePicture("wood.png");
  const int32_t id = g_Pool->AddMaterial<CMaterial>("wood.png");
  ASSERT_EQ(id, 0) << Log();
  const CMaterial* material = Material(id);
  EXPECT_FALSE(material->IsDefinition);
  EXPECT_EQ(material->TextureCount, 1);
  EXPECT_GE(material->Textures[0], 0);
  EXPECT_EQ(material->Shader, -1);
  EXPECT_TRUE(material->UsesSimpleVertices());
  EXPECT_EQ(g_Pool->AddMaterial<CMaterial>("wood.png"), 1) << "the pool does not share by name";
}

TEST_F(MaterialTest, DefinitionsFillStagesInOrderAndKeepTheStagesOfFailedTextures) {
  WritePicture("a.png");
  WritePicture("b.png");
  // The five tags are taken in order: a.png gets stage 0, the one without a file 1, b.png 2,
  // missing.png 3, and the fifth is dropped. Failed stages hold -1 so that later textures keep
  // their place.
  WriteFile("five.xml",
            "<material><texture file='a.png' glow='1'/><texture/><texture file='b.png' envmap='1' envmapflat='1'/>"
            "<texture file='missing.png'/><texture file='a.png'/></material>");
  const int32_t id = g_Pool->AddMaterial<CMaterial>("five.xml");
  ASSERT_GE(id, 0) << Log();
  const CMaterial* material = Material(id);
  EXPECT_TRUE(material->IsDefinition);
  EXPECT_EQ(material->TextureCount, 4);
  EXPECT_EQ(material->Textures[1], -1);
  EXPECT_EQ(material->Textures[3], -1);
  EXPECT_EQ(g_Pool->GetTexture(material->Textures[0])->Flags, kTextureGlow);
  EXPECT_EQ(g_Pool->GetTexture(material->Textures[2])->Flags, kTextureEnvMap | kTextureEnvMapFlat);
  const std::string log = Log();
  for (const char* line : {"WAR: Material five.xml specified more than 4 textures\n",
                           "ERR: Texture file not specified on Material five.xml\n",
                           "ERR: Can't load texture missing.png on Material five.xml\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  // The second search starts one past the first hit, which the loop above has shown to exist;
  // nothing found means a single message.
  EXPECT_EQ(log.find("specified more than", log.find("specified more than") + 1), std::string::npos) << "once";
}

TEST_F(MaterialTest, ShaderProblemsAreLoggedAndTheMaterialStillLoads) {
  WriteFile("state.xml", "<shader><ZENABLE>TRUE</ZENABLE></shader>");
  struct {
    const char* Definition;
    const char* Line;
    bool HasShader;
  } cases[] = {
      {"<material><shader file='nothing.fx'/></material>", "ERR: Can't load Shader nothing.fx on Material m.xml\n",
       false},
      {"<material><shader/></material>", "ERR: Shader file not specified on Material m.xml\n", false},
      {"<material><shader file='state.xml'/></material>", nullptr, true},
  };
  for (const auto& c : cases) {
    // The same name is written and added again in each case. This works because the pool does not
    // share by name, so the new text is read.
    WriteFile("m.xml", c.Definition);
    const int32_t id = g_Pool->AddMaterial<CMaterial>("m.xml");
    ASSERT_GE(id, 0) << c.Definition;
    EXPECT_EQ(Material(id)->TextureCount, 0) << "only a shader: stage 0 stays empty";
    EXPECT_EQ(Material(id)->Shader >= 0, c.HasShader) << c.Definition;
    if (c.Line) {
      EXPECT_NE(Log().find(c.Line), std::string::npos) << c.Line << Log();
    }
  }
}

TEST_F(MaterialTest, WhatIsNeitherDefinitionNorPictureFailsAndReleasingFreesTheTextures) {
  WriteFile("junk.xml", "<notamaterial/>");
  EXPECT_EQ(g_Pool->AddMaterial<CMaterial>("junk.xml"), -1);
  EXPECT_NE(Log().find("ERR: Can't load Material junk.xml\n"), std::string::npos) << Log();
  EXPECT_TRUE(g_Pool->Materials.empty());

  WritePicture("a.png");
  // Counted beforehand, because the pool may hold textures that are not the material's.
  const size_t texturesBefore = g_Pool->Textures.size();
  const int32_t id = g_Pool->AddMaterial<CMaterial>("a.png");
  EXPECT_EQ(g_Pool->Textures.size(), texturesBefore + 1);
  g_Pool->ReleaseMaterial(id);
  EXPECT_EQ(g_Pool->GetMaterial<CMaterial>(id), nullptr);
  EXPECT_EQ(g_Pool->Textures.size(), texturesBefore) << "its texture went with it";
}

TEST_F(MaterialTest, WithoutShaderThePassDrawsTheFirstTextureTimesTheLitColour) {
  WritePicture("a.png");
  const int32_t id = g_Pool->AddMaterial<CMaterial>("a.png");
  CMaterial* material = Material(id);
  IDirect3DDevice9* device = g_Renderer.Device;
  // Both states are first set to something the pass must not keep, so the checks below cannot pass
  // on leftovers: depth testing is off and stage 1 adds.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  EXPECT_EQ(material->Begin(0), 1);
  material->BeginPass(0);
  DWORD value = 0;
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
  device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
  IDirect3DBaseTexture9* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, g_Pool->GetTexture(material->Textures[0])->Texture);
  // GetTexture on the device adds a reference, which has to be given back.
  if (bound) bound->Release();
  material->EndPass();
  material->End();
}

TEST_F(MaterialTest, ScenesLoadTheirMaterialsAndKnowTheirSphereMappedTextures) {
  WritePicture("a.png");
  WriteFile("chrome.xml", "<material><texture file='a.png'/><texture file='a.png' envmap='1'/></material>");
  TSceneFile file;
  file.MaterialNames.resize(3);
  SetFixedName(file.MaterialNames[0].data(), kMaterialNameSize, "a.png");
  SetFixedName(file.MaterialNames[1].data(), kMaterialNameSize, "chrome.xml");
  SetFixedName(file.MaterialNames[2].data(), kMaterialNameSize, "gone.png");
  file.Objects.push_back(RigidObject("Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0}}));
  SaveScene("s.scn", file);
  const size_t texturesBefore = g_Pool->Textures.size();
  {
    // The inner block ends the scene's life before the pool is checked for what it left behind.
    CScene scene;
    ASSERT_TRUE(scene.Load("s.scn"));
    EXPECT_GE(scene.MaterialIds[0], 0);
    EXPECT_GE(scene.MaterialIds[1], 0);
    // A failed material keeps its place as -1, so the material indices in the file's faces still
    // fit.
    EXPECT_EQ(scene.MaterialIds[2], -1);
    EXPECT_NE(Log().find("ERR: Can't load material gone.png\n"), std::string::npos) << Log();
    // The face uses material 0 alone, yet there is a group for material 1: groups go by material
    // index, with faces or without.
    EXPECT_EQ(scene.Objects[0].Groups[1].MaterialId, scene.MaterialIds[1]);
    EXPECT_TRUE(scene.Objects[0].HasEnvMapTexture) << "any material of the scene counts, used or not";
    EXPECT_FALSE(scene.Objects[0].HasEnvMapFlatTexture);
  }
  EXPECT_TRUE(g_Pool->Materials.empty()) << "deleting the scene releases its materials";
  EXPECT_EQ(g_Pool->Textures.size(), texturesBefore);
}
