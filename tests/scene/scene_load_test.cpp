/*
 * Checks what CScene makes of a scene file: records are built, written into the scratch folder and
 * loaded, and the resulting objects, cameras, lights and log lines are compared with the input.
 * The first tests cover sound files, down to winding, material groups, first-key state and
 * normals. The later ones damage the records or the bytes and expect either a repair with a
 * warning or a refusal. File names are relative to the scratch folder, and the log grows
 * throughout a test, so a search sees the lines of earlier loads too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/scene.h"
#include "scene_fixture.h"

using SceneLoadTest = SceneTest;

namespace {

// Gives the smallest scene around an object, without camera or light, so the object's data ends
// the file. The material names m0.png, m1.png and so on have no pictures behind them unless a test
// saves some.
TSceneFile OneObject(const TSceneFileObject& object, int materials = 0) {
  TSceneFile scene;
  scene.EndFrame = 100;
  scene.FramesPerSecond = 30;
  scene.MaterialNames.resize(materials);
  for (int m = 0; m < materials; ++m)
    SetFixedName(scene.MaterialNames[m].data(), kMaterialNameSize, "m" + std::to_string(m) + ".png");
  scene.Objects.push_back(object);
  return scene;
}

float Length(const TVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void ExpectVector(const TVector3& v, float x, float y, float z, float tolerance = 1e-6f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST_F(SceneLoadTest, FacesAreStoredWithTheirWindingAndTextureCoordinatesFlipped) {
  TSceneFileObject object = RigidObject("Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0}});
  object.TexCoords = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
  SaveScene("tri.scn", OneObject(object));
  CScene scene;
  ASSERT_TRUE(scene.Load("tri.scn")) << Log();
  const CSceneObject& tri = scene.Objects[0];
  // The last two corners trade places, and the texture coordinates must move with them or the
  // picture would be mirrored on the face. File coordinate 2, (0.5, 0.6), therefore lands in slot
  // 1 and coordinate 1 in slot 2; v itself is not inverted.
  EXPECT_EQ(tri.Faces[0].Corner[0], 0);
  EXPECT_EQ(tri.Faces[0].Corner[1], 2);
  EXPECT_EQ(tri.Faces[0].Corner[2], 1);
  EXPECT_FLOAT_EQ(tri.FileTexCoords[1].u, 0.5f) << "(a, b, c) is stored as (a, c, b)";
  EXPECT_FLOAT_EQ(tri.FileTexCoords[2].u, 0.3f);
  EXPECT_FLOAT_EQ(tri.TexCoords[1].v, 0.6f) << "the drawing copy starts as the file's";
  EXPECT_EQ(tri.SphereTexCoords.size(), 3u);
  EXPECT_EQ(tri.VertexColor, 0xFFFFFFFFu);
}

TEST_F(SceneLoadTest, NamesGroupsAndCountsFollowTheFile) {
  // The faces use materials 2, 0, 2 and 3 while the scene has three names, 0 to 2. Group 2 thus
  // collects faces 0 and 2, group 1 stays empty, and face 3 appears in no group.
  TSceneFileObject object = RigidObject("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                        {{{0, 1, 2}, 2}, {{0, 1, 2}, 0}, {{0, 1, 2}, 2}, {{0, 1, 2}, 3}});
  // Copies exactly eight bytes, the embedded NUL included, so there are letters after the end of
  // the name that must not show up in ObjectNames.
  std::memcpy(object.Name, "Box\0junk", 8); // the name ends at its first NUL
  TSceneFile file = OneObject(object, 3);
  file.Cameras = {StillCamera({0, 0, -5}, {0, 0, 0}, 0.5f), StillCamera({0, 0, -6}, {0, 0, 0}, 0.6f)};
  TSceneFileLight light;
  light.PositionKeys = {{0}, {{1, 1, 1}}};
  file.Lights = {light, light};
  SaveScene("names.scn", file);
  CScene scene;
  ASSERT_TRUE(scene.Load("names.scn"));
  EXPECT_EQ(scene.ObjectNames, std::vector<std::string>{"Box"});
  // Cameras and lights are named by their position, counted from 1.
  EXPECT_EQ(scene.CameraNames, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(scene.LightNames, (std::vector<std::string>{"1", "2"}));
  // None of the pictures exists, so each material id is -1 and the load still succeeds.
  EXPECT_EQ(scene.MaterialIds, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_NE(Log().find("ERR: Can't load material m1.png\n"), std::string::npos) << Log();
  const CSceneObject& box = scene.Objects[0];
  ASSERT_EQ(box.Groups.size(), 3u) << "one group per material name, the empty one too";
  EXPECT_EQ(box.Groups[0].FaceIndices, std::vector<int32_t>{1});
  EXPECT_EQ(box.Groups[1].FaceCount, 0);
  EXPECT_EQ(box.Groups[2].FaceIndices, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(box.Groups[2].FaceCount, 2);
  EXPECT_EQ(scene.DrawOrder, std::vector<CSceneObject*>{&scene.Objects[0]});
  EXPECT_EQ(scene.CurrentCamera, 0);
  EXPECT_FLOAT_EQ(box.FrameSpan, 100.0f);
}

TEST_F(SceneLoadTest, TheFirstKeysAreTheCurrentStateAndTheRotationIsUsedAsStored) {
  TSceneFileObject object = RigidObject("Spin", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0}});
  object.PositionKeys = {{0, 10}, {{1, 2, 3}, {4, 5, 6}}};
  // A first key with w = 2 is not a unit quaternion, which lets the test tell the raw value in
  // Rotation from the normalised copy in the track. Values holds four floats per key, so index 3
  // is the w of key 0.
  object.RotationKeys = {{0, 10}, {{0, 0, 0, 2}, {0, 1, 0, 0}}};
  object.ScaleKeys = {{0}, {{2, 2, 2}}};
  SaveScene("spin.scn", OneObject(object));
  CScene scene;
  ASSERT_TRUE(scene.Load("spin.scn"));
  const CSceneObject& spin = scene.Objects[0];
  ExpectVector(spin.Translation, 1, 2, 3);
  EXPECT_FLOAT_EQ(spin.Rotation.w, 2.0f) << "as stored in the file";
  EXPECT_FLOAT_EQ(spin.RotationTrack.Values[3], 1.0f) << "normalised in its track";
  // World = Scale x Rotation(0,0,0,2) x Translation: the quaternion (0,0,0,w) turns nothing.
  EXPECT_FLOAT_EQ(spin.World._11, 2.0f);
  EXPECT_FLOAT_EQ(spin.World._12, 0.0f);
  // Vectors are rows here, so the translation sits in the fourth row: _41 is x = 1 and _43 is z =
  // 3.
  EXPECT_FLOAT_EQ(spin.World._41, 1.0f);
  EXPECT_FLOAT_EQ(spin.World._43, 3.0f);
}

TEST_F(SceneLoadTest, LightsAreDirect3DPointLightsAtTheirFirstKey) {
  TSceneFile file;
  TSceneFileLight light;
  light.Red = 0.2f;
  light.Green = 0.1f;
  light.Range = 40;
  // The second key is far from the first, so a light placed from the wrong key would show at once.
  light.PositionKeys = {{0, 5}, {{1, 2, 3}, {9, 9, 9}}};
  file.Lights.push_back(light);
  SaveScene("light.scn", file);
  CScene scene;
  ASSERT_TRUE(scene.Load("light.scn"));
  const D3DLIGHT9& d3d = scene.Lights[0].Light;
  EXPECT_EQ(d3d.Type, D3DLIGHT_POINT);
  EXPECT_FLOAT_EQ(d3d.Diffuse.r, 0.2f);
  EXPECT_FLOAT_EQ(d3d.Diffuse.g, 0.1f);
  EXPECT_FLOAT_EQ(d3d.Diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(d3d.Position.z, 3.0f);
  EXPECT_FLOAT_EQ(d3d.Range, 40.0f);
  EXPECT_FLOAT_EQ(d3d.Attenuation0, 1.0f);
  EXPECT_FLOAT_EQ(d3d.Attenuation1, 0.0f);
  EXPECT_FLOAT_EQ(scene.Lights[0].Intens, 1.0f);
  EXPECT_EQ(scene.Lights[0].PositionTrack.GetKeyCount(), 2);
}

TEST_F(SceneLoadTest, ACubeGetsOutwardUnitNormals) {
  TSceneFile file = OneObject(SplitCube());
  file.Objects.push_back(SharedCube());
  SaveScene("cubes.scn", file);
  CScene scene;
  ASSERT_TRUE(scene.Load("cubes.scn"));
  const CSceneObject& split = scene.Objects[0];
  for (int f = 0; f < split.FaceCount; ++f) {
    const TVector3& n = split.FaceNormals[f];
    const TVector3& corner = split.Vertices[split.Faces[f].Corner[0]];
    // Each side's normal is its axis, pointing the way its corners lie.
    EXPECT_FLOAT_EQ(Length(n), 1.0f) << f;
    // A corner has 1 or -1 on its side's axis, so an outward axis normal gives a dot product of 1
    // and an inward one gives -1.
    EXPECT_FLOAT_EQ(n.x * corner.x + n.y * corner.y + n.z * corner.z, 1.0f) << f;
  }
  for (int v = 0; v < split.VertexCount; ++v) {
    // SplitCube stores four vertices and two faces per side: vertex 13 is on side 3, whose first
    // face is 6. With no corner shared between sides, the vertex normal must equal the flat face
    // normal.
    const TVector3 &n = split.VertexNormals[v], &face = split.FaceNormals[v / 4 * 2];
    ExpectVector(n, face.x, face.y, face.z);
  }
  // Shared corners: the four whose coordinates multiply to +1 are in both triangles of their three sides.
  const CSceneObject& shared = scene.Objects[1];
  // At such a corner the three axes weigh the same. For vertex 7 the six triangles add up to (2,
  // 2, 2), which normalises to 1/√3 in each component.
  const float third = 1.0f / std::sqrt(3.0f);
  for (int v : {0b111, 0b001, 0b010, 0b100}) {
    const TVector3& p = shared.Vertices[v];
    ExpectVector(shared.VertexNormals[v], p.x * third, p.y * third, p.z * third);
  }
}

TEST_F(SceneLoadTest, AFlatSquareGetsVerticalNormalsAndTangentsAlongItsTextureU) {
  // (0,0,0) (1,0,0) (1,0,1) (0,0,1) in the plane y = 0, textured with u = x and v = z.
  TSceneFileObject square =
      RigidObject("Square", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}});
  // One entry per face corner in file order, (0, 1, 2) and then (0, 2, 3). RigidObject's stock
  // coordinates would give vertex 2 the pair (0, 1), so u would no longer follow x and the tangent
  // would not be (1, 0, 0).
  square.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  SaveScene("square.scn", OneObject(square));
  CScene scene;
  ASSERT_TRUE(scene.Load("square.scn"));
  const CSceneObject& object = scene.Objects[0];
  for (int v = 0; v < 4; ++v) {
    const TVector3& n = object.VertexNormals[v];
    // The test accepts either side of the plane but wants the same one at all four vertices; the
    // binormal below takes its sign from it: (0, n.y, 0) x (1, 0, 0) = (0, 0, -n.y).
    EXPECT_FLOAT_EQ(std::fabs(n.y), 1.0f) << v;
    EXPECT_FLOAT_EQ(n.y, object.VertexNormals[0].y) << "one side for all";
    ExpectVector(object.Tangents[v], 1, 0, 0);
    // Binormal = N x T.
    ExpectVector(object.Binormals[v], 0, 0, -n.y);
  }
}

TEST_F(SceneLoadTest, DamagedFilesAreRepairedWithAWarningNamingTheFault) {
  // Each case damages the records of a sound two-triangle quad before they are written, names the
  // full log line to expect and checks the repaired scene. The lambdas capture nothing, which is
  // what lets them convert to plain function pointers.
  struct {
    const char* Name;
    void (*Damage)(TSceneFile&);
    const char* Line;
    void (*Check)(const CScene&);
  } cases[] = {
      {"few texture coordinates", [](TSceneFile& s) { s.Objects[0].TexCoords.resize(4); },
       "WAR: Scene few.scn: object 1 \"Quad\" has 4 texture coordinates for 2 faces instead of 6; the missing ones are "
       "(0, 0)\n",
       [](const CScene& s) {
         EXPECT_EQ(s.Objects[0].TexCoords.size(), 6u);
         // After the flip, slot 5 holds the file's coordinate 4, the first of the missing ones.
         // The quad had (1, 0) there, so u = 0 proves the gap was filled.
         EXPECT_FLOAT_EQ(s.Objects[0].FileTexCoords[5].u, 0.0f);
       }},
      {"bad vertex index", [](TSceneFile& s) { s.Objects[0].Faces[0].Corner[2] = 9; },
       "WAR: Scene bad.scn: object 1 \"Quad\": face 1 names vertex 9 of 4; such faces are dropped\n",
       [](const CScene& s) {
         EXPECT_EQ(s.Objects[0].FaceCount, 1);
         // Dropping the first face moves the second into slot 0. In the file it is (0, 2, 3),
         // stored as (0, 3, 2), so corner 1 is 3.
         EXPECT_EQ(s.Objects[0].Faces[0].Corner[1], 3) << "the second face, flipped";
         EXPECT_FLOAT_EQ(s.Objects[0].FileTexCoords[0].u, 0.0f);
       }},
      {"no morph frame", [](TSceneFile& s) { s.Objects[0].FrameTimes.clear(), s.Objects[0].Positions.clear(); },
       "WAR: Scene frameless.scn: object 1 \"Quad\" has 4 vertices but no morph frame to place them; it is left "
       "without geometry\n",
       [](const CScene& s) {
         // Vertices, faces and the group's face count must all become 0 together, or drawing would
         // index vertices that have no position.
         EXPECT_EQ(s.Objects[0].VertexCount, 0);
         EXPECT_EQ(s.Objects[0].FaceCount, 0);
         EXPECT_EQ(s.Objects[0].Groups[0].FaceCount, 0);
       }},
      {"no transform keys",
       [](TSceneFile& s) {
         s.Objects[0].PositionKeys = {};
         s.Objects[0].RotationKeys = {};
         s.Objects[0].ScaleKeys = {};
       },
       "WAR: Scene keyless.scn: object 1 \"Quad\" has no rotation key; it is not turned\n",
       [](const CScene& s) {
         EXPECT_FLOAT_EQ(s.Objects[0].Scale.y, 1.0f);
         // Without keys the state falls back to unit scale and the identity quaternion, which
         // makes World the identity matrix.
         EXPECT_FLOAT_EQ(s.Objects[0].Rotation.w, 1.0f);
         EXPECT_FLOAT_EQ(s.Objects[0].World._11, 1.0f);
         EXPECT_FLOAT_EQ(s.Objects[0].World._44, 1.0f);
       }},
      {"name without NUL", [](TSceneFile& s) { std::memcpy(s.Objects[0].Name, "ABCDEFGHIJKLMNOPQR", 18); },
       "WAR: Scene long.scn: object 1 \"ABCDEFGHIJKLMNOPQR\": its name fills all 18 bytes without a NUL and is cut "
       "there\n",
       [](const CScene& s) { EXPECT_EQ(s.Objects[0].Name, "ABCDEFGHIJKLMNOPQR"); }},
      {"material name without NUL",
       [](TSceneFile& s) { std::memcpy(s.MaterialNames[0].data(), "0123456789abcdef", 16); },
       "WAR: Scene material.scn: material name 1 fills all 16 bytes without a NUL and is cut there\n",
       [](const CScene& s) { EXPECT_EQ(s.MaterialNames[0], "0123456789abcdef"); }},
      {"keyless camera and light",
       [](TSceneFile& s) {
         s.Cameras.emplace_back();
         s.Lights.emplace_back();
       },
       "WAR: Scene empty.scn: camera 1 has no target key; it looks along the z axis\n",
       [](const CScene& s) {
         ExpectVector(s.Cameras[0].Target, 0, 0, 1);
         // The default field of view is a quarter of pi radians, or 45 degrees.
         EXPECT_FLOAT_EQ(s.Cameras[0].FieldOfView, 0.7853982f);
         EXPECT_FLOAT_EQ(s.Lights[0].Light.Position.x, 0.0f);
       }},
      {"header not numbers", [](TSceneFile& s) { s.FramesPerSecond = NAN; },
       "WAR: Scene nan.scn: the header's frame numbers or frame rate are not numbers; they are taken as 0\n",
       [](const CScene& s) { EXPECT_EQ(s.FramesPerSecond, 0.0f); }},
  };
  // Matched to the cases by position: entry i must be the name that appears in the Line of case i.
  // Each case needs its own name, as the log keeps the warnings of the earlier ones and a shared
  // name could match an old line.
  const char* files[] = {"few.scn",  "bad.scn",      "frameless.scn", "keyless.scn",
                         "long.scn", "material.scn", "empty.scn",     "nan.scn"};
  int i = 0;
  for (const auto& c : cases) {
    TSceneFile file = OneObject(
        RigidObject("Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}}), 1);
    c.Damage(file);
    SaveScene(files[i], file);
    CScene scene;
    EXPECT_TRUE(scene.Load(files[i])) << c.Name;
    EXPECT_NE(Log().find(c.Line), std::string::npos) << c.Name << "\n" << Log();
    c.Check(scene);
    scene.SetTime(1.5f); // a repaired scene runs
    ++i;
  }
}

TEST_F(SceneLoadTest, ATruncatedFileIsRefusedAndLeavesTheSceneEmpty) {
  std::vector<uint8_t> bytes = SceneBytes(OneObject(SplitCube()));
  // Scale key values come last in this file, and one key takes 3 floats = 12 bytes. Cutting 5
  // leaves the 7 bytes that the error line reports.
  bytes.resize(bytes.size() - 5);
  std::ofstream("cut.scn", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  CScene scene;
  SaveScene("whole.scn", OneObject(SplitCube()));
  // A good scene is loaded first so that the refused load has something to clear; starting from an
  // empty scene would prove nothing.
  ASSERT_TRUE(scene.Load("whole.scn"));
  EXPECT_FALSE(scene.Load("cut.scn"));
  EXPECT_NE(Log().find("ERR: Can't load scene cut.scn: truncated in object 1 \"SplitCube\" scale keys values: 12 bytes "
                       "needed, 7 left\n"),
            std::string::npos)
      << Log();
  EXPECT_FALSE(scene.Loaded);
  EXPECT_TRUE(scene.Objects.empty()) << "the earlier content is gone";
  EXPECT_FALSE(scene.Load("missing.scn"));
  EXPECT_NE(Log().find("ERR: Can't open file missing.scn\n"), std::string::npos);
}

// Damage at random places (a fixed seed, so every run sees the same files): each file either loads into a
// scene that runs with every deformer, or is refused; the sanitizer build shows any read out of bounds.
TEST_F(SceneLoadTest, RandomlyDamagedFilesLoadSoundlyOrAreRefused) {
  TSceneFile file = OneObject(SharedCube(), 2);
  file.Objects[0].FrameTimes = {0, 20};
  file.Objects[0].Positions.insert(file.Objects[0].Positions.end(), file.Objects[0].Positions.begin(),
                                   file.Objects[0].Positions.end());
  // Two keys make the rotation track one that is really evaluated when the scene runs.
  file.Objects[0].RotationKeys = {{0, 10}, {{0, 0, 0, 1}, {0, 1, 0, 0}}};
  file.Cameras.push_back(StillCamera({0, 0, -5}, {0, 0, 0}, 0.8f));
  TSceneFileLight light;
  light.PositionKeys = {{0}, {{1, 1, 1}}};
  file.Lights.push_back(light);
  const std::vector<uint8_t> bytes = SceneBytes(file);
  uint32_t seed = 12345;
  // A linear congruential generator on uint32_t, where overflow wraps by definition, so the
  // sequence is the same on every platform.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int loaded = 0, refused = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> damaged = bytes;
    // Overwrites one to four bytes. The new value comes from the top eight bits, since the low
    // bits of such a generator repeat after short periods.
    for (int hits = 1 + next() % 4; hits > 0; --hits)
      damaged[next() % damaged.size()] = static_cast<uint8_t>(next() >> 24);
    // Some rounds also cut the file, to a length from 0 up to one byte less than the whole.
    if (next() % 4 == 0) damaged.resize(next() % damaged.size());
    TSceneFile records;
    std::string error;
    CScene scene;
    // Reading can fail on the bytes and building on the records, and either counts as a refusal.
    // Calling both directly avoids writing a file in each round.
    if (!ReadSceneFile(damaged.data(), damaged.size(), &records, &error) || !scene.Build(records, "random.scn")) {
      ++refused;
      continue;
    }
    ++loaded;
    // Relies on the morph modes being consecutive from MORPH_NONE to MORPH_T. The time changes
    // with the mode, so the deformers run at different frames.
    for (int mode = MORPH_NONE; mode <= MORPH_T; ++mode) {
      for (CSceneObject& object : scene.Objects) object.SetVar(OBJ_MORPH_MODE, &mode);
      scene.SetTime(0.37f * mode);
    }
  }
  // Both outcomes must occur, otherwise the rounds would have exercised just one of the two paths.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}
