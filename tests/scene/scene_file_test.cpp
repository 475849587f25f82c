/*
 * Checks the reader and the writer of scene files against each other, in memory and without
 * loading a scene. RichScene builds a scene with materials, objects, cameras and a light;
 * SceneBytes turns it into bytes, and ReadSceneFile and WriteSceneFile report failure by returning
 * false with a reason. The tests go from a round trip to cut files, false counts and scenes that
 * do not fit. Several of them depend on RichScene's exact layout and counts, so a change there
 * moves the offsets and the numbers in the expected messages.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

// Two materials, a morphing object with moving keys, a rigid one, two cameras and a light; unused bytes
// carry values so that a round trip shows they are kept.
TSceneFile RichScene() {
  TSceneFile scene;
  scene.StartFrame = 0;
  scene.EndFrame = 100;
  scene.FramesPerSecond = 30;
  scene.Unused0[3] = 7;
  scene.Unused1[11] = 9;
  scene.MaterialNames.resize(2);
  SetFixedName(scene.MaterialNames[0].data(), kMaterialNameSize, "wood.png");
  SetFixedName(scene.MaterialNames[1].data(), kMaterialNameSize, "metal.xml");
  TSceneFileObject box =
      RigidObject("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}, 0}, {{1, 3, 2}, 1}});
  box.FrameTimes = {0, 50};
  // Two frame times and four vertices need eight positions, frame after frame: the four given to
  // RigidObject and these four, moved to z = 1.
  box.Positions.insert(box.Positions.end(), {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
  box.PositionKeys = {{0, 100}, {{0, 0, 0}, {5, 0, 0}}};
  box.Unused[2] = 3;
  scene.Objects.push_back(box);
  scene.Objects.push_back(SplitCube());
  scene.Cameras.push_back(StillCamera({0, 0, -10}, {0, 0, 0}, 0.8f));
  scene.Cameras.push_back(StillCamera({5, 0, -10}, {0, 0, 0}, 1.0f));
  scene.Cameras[1].Unused1[0] = 1;
  TSceneFileLight light;
  light.Red = 0.2f;
  light.Green = 0.1f;
  light.Range = 50;
  light.PositionKeys = {{0}, {{1, 2, 3}}};
  scene.Lights.push_back(light);
  return scene;
}

// Compares the values as raw memory, so even the sign of a zero counts; equal sizes are checked
// first, which keeps memcmp inside both arrays.
template <typename T>
bool SameKeys(const TKeyList<T>& a, const TKeyList<T>& b) {
  return a.Times == b.Times && a.Values.size() == b.Values.size() &&
         std::memcmp(a.Values.data(), b.Values.data(), a.Values.size() * sizeof(T)) == 0;
}

} // namespace

TEST(SceneFileTest, OneCameraWithOneKeyPerTrackIs96Bytes) {
  TSceneFile scene;
  scene.Cameras.push_back(StillCamera({1, 2, 3}, {4, 5, 6}, 0.5f));
  // A vector key is a 4-byte time and 12 bytes of value, a field-of-view key 4 + 4, so 16 + 16 + 8
  // are keys, 40 is the file header and the other 16 the camera's own header.
  EXPECT_EQ(SceneBytes(scene).size(), 96u) << "40 + 16 + 16 + 16 + 8";
}

TEST(SceneFileTest, WriterAndReaderAreExactInverses) {
  const TSceneFile scene = RichScene();
  const std::vector<uint8_t> bytes = SceneBytes(scene);
  TSceneFile read;
  std::string error;
  ASSERT_TRUE(ReadSceneFile(bytes.data(), bytes.size(), &read, &error)) << error;
  EXPECT_EQ(read.EndFrame, 100);
  EXPECT_EQ(read.FramesPerSecond, 30);
  EXPECT_EQ(read.Unused0[3], 7);
  EXPECT_EQ(read.Unused1[11], 9);
  ASSERT_EQ(read.MaterialNames.size(), 2u);
  EXPECT_EQ(FixedName(read.MaterialNames[1].data(), kMaterialNameSize), "metal.xml");
  ASSERT_EQ(read.Objects.size(), 2u);
  for (size_t i = 0; i < read.Objects.size(); ++i) {
    const TSceneFileObject &a = scene.Objects[i], &b = read.Objects[i];
    EXPECT_EQ(std::memcmp(a.Name, b.Name, kObjectNameSize), 0);
    EXPECT_EQ(a.VertexCount, b.VertexCount);
    EXPECT_EQ(std::memcmp(a.Unused, b.Unused, 4), 0);
    ASSERT_EQ(a.Faces.size(), b.Faces.size());
    EXPECT_EQ(std::memcmp(a.Faces.data(), b.Faces.data(), a.Faces.size() * sizeof(TFace)), 0);
    ASSERT_EQ(a.TexCoords.size(), b.TexCoords.size());
    EXPECT_EQ(std::memcmp(a.TexCoords.data(), b.TexCoords.data(), a.TexCoords.size() * sizeof(TTexCoord)), 0);
    EXPECT_EQ(a.FrameTimes, b.FrameTimes);
    ASSERT_EQ(a.Positions.size(), b.Positions.size());
    EXPECT_EQ(std::memcmp(a.Positions.data(), b.Positions.data(), a.Positions.size() * sizeof(TVector3)), 0);
    EXPECT_TRUE(SameKeys(a.PositionKeys, b.PositionKeys));
    EXPECT_TRUE(SameKeys(a.RotationKeys, b.RotationKeys));
    EXPECT_TRUE(SameKeys(a.ScaleKeys, b.ScaleKeys));
  }
  ASSERT_EQ(read.Cameras.size(), 2u);
  EXPECT_TRUE(SameKeys(read.Cameras[1].EyeKeys, scene.Cameras[1].EyeKeys));
  EXPECT_TRUE(SameKeys(read.Cameras[1].FovKeys, scene.Cameras[1].FovKeys));
  EXPECT_EQ(read.Cameras[1].Unused1[0], 1);
  ASSERT_EQ(read.Lights.size(), 1u);
  EXPECT_EQ(read.Lights[0].Range, 50);
  EXPECT_TRUE(SameKeys(read.Lights[0].PositionKeys, scene.Lights[0].PositionKeys));
  // Covers the fields not compared one by one above, as far as they are written.
  EXPECT_EQ(SceneBytes(read), bytes) << "writing what was read gives the same bytes";
}

TEST(SceneFileTest, EveryTruncationIsRefusedWithTheRecordItHappenedIn) {
  const std::vector<uint8_t> bytes = SceneBytes(RichScene());
  for (size_t size = 0; size < bytes.size(); ++size) {
    // A copy of exactly that many bytes, so that the sanitizer sees any read past it.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
    TSceneFile read;
    std::string error;
    EXPECT_FALSE(ReadSceneFile(cut.data(), cut.size(), &read, &error)) << size;
    EXPECT_EQ(error.rfind("truncated in ", 0), 0u) << size << ": " << error;
  }
  // The file header takes 40 bytes and two material names 16 each, so the first object starts at
  // 72. Its header is 36 bytes, and two faces of 8 bytes follow: cut 9 bytes into them, 16 are
  // needed and 9 left. The last value of the file is the light's position, hence 12 and 11.
  struct {
    size_t Size;
    const char* Reason;
  } cases[] = {
      {0, "truncated in header: 4 bytes needed, 0 left"},
      {39, "truncated in header"},
      {50, "truncated in material names: 32 bytes needed, 10 left"},
      {72 + 18, "truncated in object 1 \"Box\" header"},
      {72 + 36 + 9, "truncated in object 1 \"Box\" faces: 16 bytes needed, 9 left"},
      {bytes.size() - 1, "truncated in light 1 position keys values: 12 bytes needed, 11 left"},
  };
  for (const auto& c : cases) {
    TSceneFile read;
    std::string error;
    EXPECT_FALSE(ReadSceneFile(bytes.data(), c.Size, &read, &error));
    EXPECT_EQ(error.substr(0, std::strlen(c.Reason)), c.Reason) << c.Size;
  }
}

TEST(SceneFileTest, AbsurdCountsFailBeforeAnythingIsAllocated) {
  std::vector<uint8_t> bytes = SceneBytes(RichScene());
  // 65,535 names x 16 bytes are 1,048,560; 65,535 vertices x 2 frames x 12 bytes are 1,572,840;
  // 65,535 frame times x 4 bytes are 262,140. Such a need has to be compared with the bytes left
  // before memory is taken for it. The light count fails differently: the one light is read, then
  // the second finds nothing left.
  struct {
    size_t Offset;
    uint16_t Value;
    const char* Reason;
  } cases[] = {
      {38, 65535, "truncated in light 2 header: 2 bytes needed, 0 left"},                       // light count
      {32, 65535, "truncated in material names: 1048560 bytes needed"},                         // material count
      {72 + 22, 65535, "truncated in object 1 \"Box\" vertex positions: 1572840 bytes needed"}, // vertex count
      {72 + 24, 65535, "truncated in object 1 \"Box\" morph frame times: 262140 bytes needed"}, // frame count
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> damaged = bytes;
    std::memcpy(&damaged[c.Offset], &c.Value, 2);
    TSceneFile read;
    std::string error;
    EXPECT_FALSE(ReadSceneFile(damaged.data(), damaged.size(), &read, &error));
    EXPECT_EQ(error.substr(0, std::strlen(c.Reason)), c.Reason) << c.Offset;
  }
}

TEST(SceneFileTest, TheWriterRefusesWhatTheFormatCannotHold) {
  // A lambda without captures converts to a plain function pointer, so the table can hold the
  // change to make. The changes break one rule each: 70000 is over 65,535, 8 - 1 positions are not
  // 2 x 4, and a second time has no value.
  struct {
    void (*Damage)(TSceneFile&);
    const char* Reason;
  } cases[] = {
      {[](TSceneFile& s) { s.Objects[0].Faces.resize(70000); }, "object 1 \"Box\" faces: 70000 is more"},
      {[](TSceneFile& s) { s.Objects[0].Positions.pop_back(); }, "object 1 \"Box\": 7 positions are not 2 frames of 4"},
      {[](TSceneFile& s) { s.Lights[0].PositionKeys.Times.push_back(3); },
       "light 1 position keys: 2 times but 1 values"},
  };
  for (const auto& c : cases) {
    TSceneFile scene = RichScene();
    c.Damage(scene);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteSceneFile(scene, &bytes, &error));
    EXPECT_EQ(error.substr(0, std::strlen(c.Reason)), c.Reason);
    // A refused scene must leave no half-written bytes behind.
    EXPECT_TRUE(bytes.empty());
  }
}
