// vexa-scene run as a user runs it, on small models written here; its scenes are loaded by the engine.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>

#include "render/renderer.h"
#include "render/texture.h"
#include "scene/material.h"
#include "scene/scene.h"
#include "tests/render/render_fixture.h"

namespace {

// Three bytes become 24 bits and then four digits of six bits each; a short last group is filled
// up with '=' so that the length stays a multiple of four. The single byte 0x4D gives n =
// 0x4D0000, digits 19 and 16, hence "TQ==".
std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to uint8_t comes before the widening: where char is signed, a byte such as the 0x80
    // in the float 1 would widen to a negative number and spoil the bits of its neighbours.
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// T has to be named by the caller, since a bare {0, 1} would deduce int and write four-byte
// integers where floats are meant. Values go out in the byte order of the machine, which must be
// little-endian to suit glTF and BMP.
template <typename T>
void Append(std::string* bytes, std::initializer_list<T> values) {
  for (T v : values) bytes->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A triangle whose node moves from (0,0,0) to (2,0,0) over one second while its one morph target (every
// vertex 1 along +z) blends in; a camera at (0,0,5) with a vertical angle of 0.8; a point light at (1,2,3).
std::string AnimatedGltf() {
  // The order of the appends fixes the byteOffsets of the bufferViews below: positions at 0,
  // indices at 36, morph offsets at 44, times at 80, translations at 88, weights at 112, 120 bytes
  // in all. A change in one place must be carried through to the other and to byteLength.
  std::string buffer;
  Append<float>(&buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  // The fourth index is padding: the three real ones end at byte 42, and the floats after them
  // have to start at a multiple of four, here 44.
  Append<uint16_t>(&buffer, {0, 1, 2, 0});
  Append<float>(&buffer, {0, 0, 1, 0, 0, 1, 0, 0, 1});
  // Both samplers take these two times as their input, so movement and blending run over the same
  // second.
  Append<float>(&buffer, {0, 1});
  Append<float>(&buffer, {0, 0, 0, 2, 0, 0});
  Append<float>(&buffer, {0, 1});
  return R"({"asset": {"version": "2.0"},
 "extensionsUsed": ["KHR_lights_punctual"],
 "extensions": {"KHR_lights_punctual": {"lights": [{"type": "point", "color": [1, 0.5, 0.25], "name": "Lamp"}]}},
 "scene": 0, "scenes": [{"nodes": [0, 1, 2]}],
 "nodes": [{"name": "Tri", "mesh": 0}, {"name": "Cam", "camera": 0, "translation": [0, 0, 5]},
           {"name": "Lamp", "translation": [1, 2, 3], "extensions": {"KHR_lights_punctual": {"light": 0}}}],
 "cameras": [{"type": "perspective", "perspective": {"yfov": 0.8, "aspectRatio": 1.5, "znear": 0.1, "zfar": 100}}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "targets": [{"POSITION": 2}], "material": 0}],
             "weights": [0]}],
 "materials": [{"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
 "buffers": [{"byteLength": 120, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6},
                 {"buffer": 0, "byteOffset": 44, "byteLength": 36}, {"buffer": 0, "byteOffset": 80, "byteLength": 8},
                 {"buffer": 0, "byteOffset": 88, "byteLength": 24}, {"buffer": 0, "byteOffset": 112, "byteLength": 8}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
               {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
               {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 1], "max": [0, 0, 1]},
               {"bufferView": 3, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
               {"bufferView": 4, "componentType": 5126, "count": 2, "type": "VEC3"},
               {"bufferView": 5, "componentType": 5126, "count": 2, "type": "SCALAR"}],
 "animations": [{"name": "Move", "samplers": [{"input": 3, "output": 4}, {"input": 3, "output": 5}],
                 "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}},
                              {"sampler": 1, "target": {"node": 0, "path": "weights"}}]}]})";
}

// Run starts the tool in the current directory but reads out.txt from Root, so it can only be used
// while Root is the current directory. Tests that move into the output folder to load a scene do
// so after their last Run.
class ConverterTest : public RenderTest {
 protected:
  // Runs vexa-scene with the arguments; its exit status, with stdout and stderr in Output.
  int Run(const std::string& arguments) {
    // Stdout is redirected first and stderr then joined to it, so both land in the file. Each run
    // overwrites it, and Output holds the last run only.
    const int status = std::system((std::string(VEXA_SCENE_PATH) + " " + arguments + " > out.txt 2>&1").c_str());
    Output = ReadText(Root / "out.txt");
    // std::system returns a wait status, not the exit code. An end by signal becomes -1, which
    // matches none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output;
};

// The result also indexes MaterialIds, which runs parallel to MaterialNames; -1 means not found
// and has to be ruled out before indexing.
int FindWood(const CScene& scene) {
  for (size_t m = 0; m < scene.MaterialNames.size(); ++m)
    if (scene.MaterialNames[m] == "Wood.xml") return static_cast<int>(m);
  return -1;
}

void ExpectVector(const TVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST_F(ConverterTest, AnAnimatedGltfBecomesAnAnimatedScene) {
  WriteFile("model.gltf", AnimatedGltf());
  ASSERT_EQ(Run("--fps 10 model.gltf show/tri.scn"), 1) << "the output folder does not exist yet";
  EXPECT_EQ(Output, "vexa-scene: the output folder show does not exist\n");
  std::filesystem::create_directories(Root / "show");
  ASSERT_EQ(Run("--fps 10 model.gltf show/tri.scn"), 0) << Output;
  // Each camera with the number the effect's Camera variable gives it; only the materials a mesh uses.
  EXPECT_NE(Output.find("camera 0: \""), std::string::npos) << Output;
  EXPECT_NE(Output.find("1 materials, 1 cameras"), std::string::npos) << Output;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(Root / "show"))
    written.push_back(entry.path().filename());
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Red.png", "Red.xml", "tri.scn"})) << Output;
  // The scene names its material by file name alone, so it is loaded from inside its own folder.
  std::filesystem::current_path(Root / "show");
  CScene scene;
  ASSERT_TRUE(scene.Load("tri.scn")) << Log();
  EXPECT_EQ(Log().find("ERR"), std::string::npos) << Log();
  EXPECT_FLOAT_EQ(scene.FramesPerSecond, 10);
  // One second of animation at 10 frames per second ends at frame 10. Both ends are sampled, which
  // makes the 11 position keys below.
  EXPECT_FLOAT_EQ(scene.EndFrame, 10);
  ASSERT_EQ(scene.ObjectCount, 1);
  CSceneObject& tri = scene.Objects[0];
  EXPECT_EQ(tri.Name, "Tri");
  EXPECT_EQ(tri.FaceCount, 1);
  EXPECT_EQ(tri.MorphFrameCount, 2);
  EXPECT_EQ(tri.PositionKeyCount, 11) << "the moving node is sampled every frame";
  // The model is right-handed, the engine left-handed: z is mirrored.
  scene.SetTime(0.5f);
  ExpectVector(tri.Translation, 1, 0, 0);
  ExpectVector(tri.Vertices[1], 1, 0, -0.5f);
  ASSERT_GE(tri.Groups.size(), 1u);
  const CMaterial* red = g_Pool->GetMaterial<CMaterial>(tri.Groups[0].MaterialId);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->FileName, "Red.xml");
  ASSERT_EQ(scene.CameraCount, 1);
  // A glTF camera looks along its own -z. Mirrored, the eye at z = 5 goes to -5 and the view runs
  // along +z, with the target one unit ahead at -4.
  ExpectVector(scene.Cameras[0].Eye, 0, 0, -5);
  ExpectVector(scene.Cameras[0].Target, 0, 0, -4);
  EXPECT_NEAR(scene.Cameras[0].FieldOfView, 0.8f, 1e-6);
  ASSERT_EQ(scene.LightCount, 1);
  EXPECT_FLOAT_EQ(scene.Lights[0].Light.Diffuse.g, 0.5f);
  EXPECT_FLOAT_EQ(scene.Lights[0].Light.Position.z, -3.0f);
  std::filesystem::current_path(Root);
}

TEST_F(ConverterTest, AnObjWithItsMtlKeepsItsPictureAndGetsACamera) {
  WriteFile("box.obj",
            "mtllib box.mtl\no Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
            "usemtl Wood\nf 1/1 2/2 3/3 4/4\n");
  WriteFile("box.mtl", "newmtl Wood\nKd 1 1 1\nmap_Kd wood.bmp\n");
  // A 1x1 24-bit BMP.
  std::string bmp("BM", 2);
  // After the two letters come 24, 4 and 28 bytes: 58 in all, the size given first. The pixel
  // starts at byte 54, and its little-endian bytes 00 80 FF are blue, green and red, followed by
  // one byte that pads the row to four.
  Append<uint32_t>(&bmp, {58, 0, 54, 40, 1, 1});
  Append<uint16_t>(&bmp, {1, 24});
  Append<uint32_t>(&bmp, {0, 4, 2835, 2835, 0, 0, 0x00FF8000});
  WriteFile("wood.bmp", bmp);
  std::filesystem::create_directories(Root / "out");
  ASSERT_EQ(Run("box.obj out/box.scn"), 0) << Output;
  EXPECT_NE(Output.find("camera 0: made, the model has none"), std::string::npos) << Output;
  std::filesystem::current_path(Root / "out");
  CScene scene;
  ASSERT_TRUE(scene.Load("box.scn")) << Log();
  const CSceneObject& quad = scene.Objects[0];
  EXPECT_EQ(quad.Name, "Quad");
  // The four-cornered face is cut into two triangles that go on sharing the four vertices.
  EXPECT_EQ(quad.FaceCount, 2);
  EXPECT_EQ(quad.VertexCount, 4);
  // The file's texture rows run bottom up; the engine's top down.
  float lowest = 1;
  for (const TTexCoord& uv : quad.FileTexCoords) lowest = std::min(lowest, uv.v);
  EXPECT_FLOAT_EQ(lowest, 0.0f);
  const int wood = FindWood(scene);
  ASSERT_GE(wood, 0) << Log();
  const CMaterial* material = g_Pool->GetMaterial<CMaterial>(scene.MaterialIds[wood]);
  EXPECT_EQ(material->TextureCount, 1);
  EXPECT_EQ(g_Pool->GetTexture(material->Textures[0])->Width, 1);
  // The made camera looks along +z at the middle of the quad, from where it sees all of it.
  ExpectVector(scene.Cameras[0].Target, 0.5f, 0.5f, 0);
  EXPECT_LT(scene.Cameras[0].Eye.z, -1.0f);
  std::filesystem::current_path(Root);
}

TEST_F(ConverterTest, BigMeshesAreSplitWhereAnObjectsCountsWouldOverflow) {
  // 22,000 separate triangles: 66,000 vertices, and 66,000 texture coordinate pairs where an object holds
  // 65,535, so at most 21,845 faces per object.
  std::string obj;
  for (int t = 0; t < 22000; ++t) {
    const std::string x = std::to_string(t);
    obj += "v " + x + " 0 0\nv " + x + " 1 0\nv " + x + " 0 1\n";
  }
  // OBJ counts vertices from 1, so triangle t uses 3t + 1 to 3t + 3, the last one 65998 to 66000.
  for (int t = 0; t < 22000; ++t)
    obj += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " + std::to_string(3 * t + 3) + "\n";
  WriteFile("big.obj", obj);
  ASSERT_EQ(Run("big.obj big.scn"), 0) << Output;
  CScene scene;
  ASSERT_TRUE(scene.Load("big.scn")) << Log();
  ASSERT_EQ(scene.ObjectCount, 2);
  EXPECT_EQ(scene.Objects[0].FaceCount, 21845);
  EXPECT_EQ(scene.Objects[0].VertexCount, 65535);
  // 21,845 faces use 3 x 21,845 = 65,535 vertices, exactly the limit; the other 155 go to a second
  // object, which needs a name of its own.
  EXPECT_EQ(scene.Objects[1].FaceCount, 22000 - 21845);
  EXPECT_NE(scene.Objects[0].Name, scene.Objects[1].Name);
  EXPECT_EQ(Log().find("WAR"), std::string::npos) << Log();
}

// Status 2 stands for a faulty command line, reported before the model is opened: a.obj is never
// written, yet those cases end with 2 and not 1. Status 1 stands for a failure in the work itself.
TEST_F(ConverterTest, BehavesLikeAUnixTool) {
  struct {
    const char* Arguments;
    int Status;
    const char* Says;
  } cases[] = {
      {"--help", 0, "usage: vexa-scene [OPTIONS] MODEL SCENE"},
      {"", 2, "vexa-scene: no model given"},
      {"a.obj", 2, "vexa-scene: no scene file given"},
      {"--fps nine a.obj b.scn", 2, "vexa-scene: --fps: not a number: nine"},
      {"--bogus a.obj b.scn", 2, "vexa-scene: unknown option --bogus"},
      {"missing.obj b.scn", 1, "vexa-scene: cannot import missing.obj"},
      {"--animation 3 box.obj b.scn", 1, "vexa-scene: box.obj has no animation"},
  };
  // Only the last case needs this file: the import has to succeed before the tool can find that
  // there is no animation.
  WriteFile("box.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  for (const auto& c : cases) {
    // The text after << is evaluated only when the check fails, and then after Run, so it shows
    // the Output of this case.
    EXPECT_EQ(Run(c.Arguments), c.Status) << c.Arguments << "\n" << Output;
    EXPECT_NE(Output.find(c.Says), std::string::npos) << c.Arguments << "\n" << Output;
  }
}
