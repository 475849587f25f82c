/*
 * Builds scene records in memory, turns them into file bytes through the scene writer, and
 * prepares a scratch folder with a log for the tests that load those files. The object builders
 * end in RigidObject, which supplies one key per transform track, so a test overrides just the
 * fields it cares about. Both cubes take their corners from SideRing and differ in whether the
 * sides share vertices. The fixtures nest: the scratch folder is set up first, then the log, then
 * the shader constants, and they are taken down in reverse.
 */
#include "scene_fixture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <fstream>

#include "base/log.h"
#include "render/shader_constants.h"

// The vertices become the single morph frame at time 0, so VertexCount must match them and stay
// within 16 bits. Texture coordinates go by face corner, not by vertex: each face appends (0,0),
// (1,0), (0,1), so two faces give six entries whatever vertices they share.
TSceneFileObject RigidObject(const std::string& name, const std::vector<TVector3>& vertices,
                             const std::vector<TFace>& faces) {
  TSceneFileObject object;
  SetFixedName(object.Name, kObjectNameSize, name);
  object.VertexCount = static_cast<uint16_t>(vertices.size());
  object.Faces = faces;
  for (size_t f = 0; f < faces.size(); ++f) object.TexCoords.insert(object.TexCoords.end(), {{0, 0}, {1, 0}, {0, 1}});
  object.FrameTimes = {0};
  object.Positions = vertices;
  object.PositionKeys = {{0}, {{0, 0, 0}}};
  object.RotationKeys = {{0}, {{0, 0, 0, 1}}};
  object.ScaleKeys = {{0}, {{1, 1, 1}}};
  return object;
}

namespace {

struct TSide {
  int Axis;
  float Sign;
};
constexpr TSide kSides[6] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};

// The four corners of a side in ring order; the right-hand normal of the file's order points inwards, which
// the loader's winding flip turns outwards.
std::vector<TVector3> SideRing(const TSide& side) {
  // Taking the other two axes cyclically keeps (u, v, axis) right-handed for all three axes: for
  // axis 1, u is z and v is x. The winding below depends on it.
  const int u = (side.Axis + 1) % 3, v = (side.Axis + 2) % 3;
  const float ring[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::vector<TVector3> corners;
  for (const auto& uv : ring) {
    float p[3];
    p[side.Axis] = side.Sign;
    p[u] = uv[0];
    p[v] = uv[1];
    corners.push_back({p[0], p[1], p[2]});
  }
  // (u, v, axis) is right-handed, so this ring turns about +axis; reverse it where that points outwards.
  if (side.Sign > 0) std::swap(corners[1], corners[3]);
  // Start the ring at a corner whose coordinates multiply to +1, so the split runs through it.
  while (corners[0].x * corners[0].y * corners[0].z < 0)
    corners.insert(corners.end(), corners[0]), corners.erase(corners.begin());
  return corners;
}

// Packs the signs into bits, x lowest, and so inverts the way SharedCube numbers its vertices: (1,
// -1, 1) gives 1 | 4 = 5, and vertex 5 is (1, -1, 1). Change both together.
int CornerIndex(const TVector3& p) { return (p.x > 0 ? 1 : 0) | (p.y > 0 ? 2 : 0) | (p.z > 0 ? 4 : 0); }

} // namespace

TSceneFileObject SharedCube() {
  std::vector<TVector3> vertices(8);
  for (int i = 0; i < 8; ++i) vertices[i] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
  std::vector<TFace> faces;
  for (const TSide& side : kSides) {
    const std::vector<TVector3> ring = SideRing(side);
    const uint16_t c[4] = {uint16_t(CornerIndex(ring[0])), uint16_t(CornerIndex(ring[1])),
                           uint16_t(CornerIndex(ring[2])), uint16_t(CornerIndex(ring[3]))};
    faces.push_back({{c[0], c[1], c[2]}, 0});
    faces.push_back({{c[0], c[2], c[3]}, 0});
  }
  return RigidObject("SharedCube", vertices, faces);
}

TSceneFileObject SplitCube() {
  std::vector<TVector3> vertices;
  std::vector<TFace> faces;
  for (const TSide& side : kSides) {
    // Sides are appended in order, four vertices and two faces at a time, so vertex v belongs to
    // side v / 4, whose first face is v / 4 * 2. The normals test relies on this layout.
    const uint16_t base = static_cast<uint16_t>(vertices.size());
    for (const TVector3& corner : SideRing(side)) vertices.push_back(corner);
    faces.push_back({{base, uint16_t(base + 1), uint16_t(base + 2)}, 0});
    faces.push_back({{base, uint16_t(base + 2), uint16_t(base + 3)}, 0});
  }
  return RigidObject("SplitCube", vertices, faces);
}

TSceneFileCamera StillCamera(const TVector3& eye, const TVector3& target, float fov) {
  TSceneFileCamera camera;
  camera.EyeKeys = {{0}, {eye}};
  camera.TargetKeys = {{0}, {target}};
  camera.FovKeys = {{0}, {{fov}}};
  return camera;
}

TSceneFileObject Square(const std::string& name, float z, float h, uint16_t material) {
  // The loader's flip turns these faces into (0, 1, 2) and (0, 2, 3), which gives the normal along
  // -z. The vertices stay at z = 0 because the position key alone carries z; putting it in both
  // would move the square twice.
  TSceneFileObject square = RigidObject(name, {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}},
                                        {{{0, 2, 1}, material}, {{0, 3, 2}, material}});
  square.PositionKeys = {{0}, {{0, 0, z}}};
  return square;
}

TSceneFileLight WhiteLight(const TVector3& position) {
  TSceneFileLight light;
  light.Red = light.Green = light.Blue = 1.0f;
  light.Range = 1000;
  light.PositionKeys = {{0}, {position}};
  return light;
}

TSceneFile SceneWith(const std::vector<std::string>& materials, std::vector<TSceneFileObject> objects,
                     const TSceneFileCamera& camera) {
  TSceneFile file;
  file.EndFrame = 100;
  file.FramesPerSecond = 30;
  for (const std::string& name : materials) {
    file.MaterialNames.emplace_back();
    SetFixedName(file.MaterialNames.back().data(), kMaterialNameSize, name);
  }
  file.Objects = std::move(objects);
  file.Cameras.push_back(camera);
  return file;
}

void SavePicture(const std::string& path, uint32_t argb) {
  // PNG wants the bytes as R, G, B, A, so alpha moves from the top byte to the end: 0x80FF0000
  // becomes FF 00 00 80. The row stride passed below is 4 pixels x 4 bytes = 16.
  const uint8_t rgba[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), rgba, rgba + 4);
  ASSERT_TRUE(stbi_write_png(path.c_str(), 4, 4, 4, pixels.data(), 16));
}

std::vector<uint8_t> SceneBytes(const TSceneFile& scene) {
  std::vector<uint8_t> bytes;
  std::string error;
  // An ASSERT cannot be used in a function that returns a value, so a failed write is recorded and
  // the test carries on with whatever bytes there are.
  EXPECT_TRUE(WriteSceneFile(scene, &bytes, &error)) << error;
  return bytes;
}

void SaveScene(const std::string& path, const TSceneFile& scene) {
  const std::vector<uint8_t> bytes = SceneBytes(scene);
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before a test loads it. Binary mode keeps bytes that look like newlines unchanged.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void SceneTest::SetUp() {
  ScratchDirTest::SetUp();
  // Log() reads this file under Root, so the relative name has to resolve there; hence the base
  // class goes first.
  LogOpen(LOG_FILE, "Log.txt");
}

void SceneTest::TearDown() {
  LogClose();
  ScratchDirTest::TearDown();
}

std::string SceneTest::Log() const { return ReadText(Root / "Log.txt"); }

void SceneConstantsTest::SetUp() {
  SceneTest::SetUp();
  InitShaderConstants();
}

void SceneConstantsTest::TearDown() {
  FreeShaderConstants();
  SceneTest::TearDown();
}
