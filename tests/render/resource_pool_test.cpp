/*
 * Checks how the resource pool hands out ids, counts references, loads image files and carries
 * textures through a release and restore of the device objects. Ids are the stable handles here,
 * while the Direct3D objects behind them may go and come back. The two macros must stand before
 * the stb header, because they make it emit its PNG writer into this file with internal linkage.
 */
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "render/resource_pool.h"
#include "render/renderer.h"
#include "render/shader_constants.h"
#include "render/texture.h"
#include "render_fixture.h"

using ResourcePoolTest = RenderTest;

TEST_F(ResourcePoolTest, IdsAreCountedPerKindAndNeverReused) {
  CResourcePool& pool = *g_Pool;
  // The renderer's work targets and built-in effects took the first ids.
  const int32_t firstTexture = pool.NextTextureId, firstShader = pool.NextShaderId;
  // The ids are compared with the pool's counters read beforehand, so the test does not depend on
  // how many resources the renderer created for itself.
  int a = pool.CreateTexture(64, 32, D3DFMT_A8R8G8B8, false, true, false, 0);
  int b = pool.CreateTexture(16, 16, D3DFMT_A8R8G8B8, false, false, false, kTextureSystemMemory);
  EXPECT_EQ(a, firstTexture);
  EXPECT_EQ(b, firstTexture + 1);
  WriteFile("plain.xml", "<shader/>");
  EXPECT_EQ(pool.LoadShader("plain.xml"), firstShader) << "shaders count on their own";

  // The count is set directly to stand for a second user: the first release takes it from 2 to 1,
  // the second frees the texture.
  pool.GetTexture(a)->RefCount = 2;
  pool.ReleaseTexture(a);
  EXPECT_NE(pool.GetTexture(a), nullptr) << "one reference is left";
  pool.ReleaseTexture(a);
  EXPECT_EQ(pool.GetTexture(a), nullptr);
  pool.ReleaseTexture(a); // a second release of a dead id does nothing
  pool.ReleaseTexture(-1);
  // The id held in a is free by now, yet the counter moves on, so an old id cannot come to mean a
  // new texture.
  EXPECT_EQ(pool.CreateTexture(8, 8, D3DFMT_A8R8G8B8, false, true, false, 0), firstTexture + 2);
  EXPECT_EQ(pool.GetTexture(b)->MemoryPool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(pool.GetTexture(firstTexture + 2)->MemoryPool, D3DPOOL_DEFAULT);
}

TEST_F(ResourcePoolTest, FileTexturesKeepTheImageSizeAndMissingFilesAreLogged) {
  std::vector<unsigned char> rgba(300 * 200 * 4, 0x80);
  std::filesystem::create_directories(Root / "Images");
  ASSERT_TRUE(stbi_write_png((Root / "Images" / "wide.png").c_str(), 300, 200, 4, rgba.data(), 300 * 4));
  // The path differs from the one on disk in case and in its separator, and must still find the
  // file.
  int id = g_Pool->LoadTexture("images\\WIDE.png", 4);
  ASSERT_GE(id, 0) << Log();
  const CTexture* texture = g_Pool->GetTexture(id);
  // Neither 300 nor 200 is a power of two, so rounding up to 512 by 256 would show here.
  EXPECT_EQ(texture->Width, 300);
  EXPECT_EQ(texture->Height, 200);
  EXPECT_EQ(texture->Flags, 4);
  EXPECT_FALSE(texture->Dynamic);

  EXPECT_EQ(g_Pool->LoadTexture("missing.png", 0), -1);
  EXPECT_NE(Log().find("ERR: Can't open file missing.png\n"), std::string::npos) << Log();
}

TEST_F(ResourcePoolTest, LockIsExclusiveAndRestoreKeepsIdsWithClearedContents) {
  int target = g_Pool->CreateTexture(32, 16, D3DFMT_A8R8G8B8, false, true, false, 0);
  ASSERT_GE(target, 0);
  CTexture* texture = g_Pool->GetTexture(target);
  // A nonzero fill makes the cleared contents after the restore distinguishable from contents that
  // survived.
  g_Renderer.Device->ColorFill(texture->Surface, nullptr, 0xFF336699);
  EXPECT_EQ(ReadPixels(texture->Surface, 32, 16)[0], 0xFF336699u);

  int copy = g_Pool->CreateTexture(4, 4, D3DFMT_A8R8G8B8, false, false, false, kTextureSystemMemory);
  CTexture* memory = g_Pool->GetTexture(copy);
  TLockedRect rect;
  EXPECT_FALSE(memory->Unlock()) << "not locked";
  ASSERT_TRUE(memory->Lock(&rect));
  EXPECT_EQ(rect.Width, 4);
  // Four pixels of four bytes need at least 16 bytes a row; the driver may pad beyond that.
  EXPECT_GE(rect.Pitch, 16);
  EXPECT_FALSE(memory->Lock(&rect)) << "already locked";
  EXPECT_TRUE(memory->Unlock());

  // Releasing drops the Direct3D texture but leaves the pool's entry, from which the restore
  // builds a texture of the same size under the same id.
  g_Renderer.ReleaseDeviceObjects();
  EXPECT_EQ(texture->Texture, nullptr);
  g_Renderer.RestoreDeviceObjects();
  texture = g_Pool->GetTexture(target);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->Texture, nullptr);
  EXPECT_EQ(texture->Width, 32);
  EXPECT_EQ(ReadPixels(texture->Surface, 32, 16)[0], 0x00000000u) << "transparent black after a restore";
}
