#pragma once
// Scene files for tests, built as records and laid out by the scene writer, and a scratch folder whose
// log ("Log.txt") the test can read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene_file.h"
#include "tests/support/scratch.h"

// One key at time 0 for each transform part: at the origin, not turned, unit size.
TSceneFileObject RigidObject(const std::string& name, const std::vector<TVector3>& vertices,
                             const std::vector<TFace>& faces);
// A cube from -1 to 1 with its 8 corners shared by the faces, wound so that its normals point outwards;
// each side is split along the diagonal through its corners whose coordinates multiply to +1.
TSceneFileObject SharedCube();
// The same cube with 4 corners of its own per side (24 vertices).
TSceneFileObject SplitCube();
// One camera with one key in each of its tracks.
TSceneFileCamera StillCamera(const TVector3& eye, const TVector3& target, float fov);

// A square of half-size h in the plane z, facing -z, with its single position key at (0, 0, z).
TSceneFileObject Square(const std::string& name, float z, float h, uint16_t material = 0);
// A white point light at a fixed position, reaching 1000 units.
TSceneFileLight WhiteLight(const TVector3& position);
// 100 frames at 30 per second with these materials (file names), objects and one camera.
TSceneFile SceneWith(const std::vector<std::string>& materials, std::vector<TSceneFileObject> objects,
                     const TSceneFileCamera& camera);
// A 4 x 4 PNG picture of one 0xAARRGGBB colour.
void SavePicture(const std::string& path, uint32_t argb);

std::vector<uint8_t> SceneBytes(const TSceneFile& scene);
void SaveScene(const std::string& path, const TSceneFile& scene);

class SceneTest : public ScratchDirTest {
 protected:
  SceneTest() : ScratchDirTest("vexa_scene_") {}
  void SetUp() override;
  void TearDown() override;
  std::string Log() const;
};

// A scene test with the engine's shader-constant table, where scenes read the music and write their matrices.
class SceneConstantsTest : public SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
