/*
 * Checks how scene objects and cameras follow time, music and their variables, by comparing
 * numbers without drawing. Most tests load one object through LoadObject and call its Update with
 * a frame number; others go through the scene's clock, which takes seconds and multiplies them by
 * the frame rate. Music reaches an object through the shader-constant table, so its level must be
 * set before the update that is to use it. Deformers keep some state between updates, and several
 * tests pin down what is kept and what starts afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/shader_constants.h"
#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

// Loads a scene of one object through the file format, so the object is exactly what the loader makes.
class SceneObjectTest : public SceneConstantsTest {
 protected:
  // The reference points into the fixture's one Scene, which the next call loads anew, so get a
  // new one from each call. The load is checked with EXPECT because ASSERT needs a function
  // returning void.
  CSceneObject& LoadObject(const TSceneFileObject& object, float fps = 30) {
    TSceneFile file;
    file.EndFrame = 100;
    file.FramesPerSecond = fps;
    // One material entry is needed because the faces of these objects refer to material 0.
    file.MaterialNames.resize(1);
    file.Objects.push_back(object);
    SaveScene("object.scn", file);
    EXPECT_TRUE(Scene.Load("object.scn")) << Log();
    return Scene.Objects[0];
  }

  void SetMusic(float level) { SetShaderConstant(SC_WAVE, &level); }

  CScene Scene;
};

// x runs from 0 to 100 over frames 0 to 100, so the object's x is the frame it was evaluated at.
TSceneFileObject Moving() {
  TSceneFileObject object = RigidObject("Mover", {{1, 2, 0.5f}, {0, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0}});
  object.PositionKeys = {{0, 100}, {{0, 0, 0}, {100, 0, 0}}};
  return object;
}

void ExpectVector(const TVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST_F(SceneObjectTest, SceneTimeIsTurnedIntoFramesForEveryObject) {
  CSceneObject& object = LoadObject(Moving());
  Scene.SetTime(2.0f); // 30 frames per second: frame 60
  EXPECT_FLOAT_EQ(object.ObjectTime, 60.0f);
  EXPECT_FLOAT_EQ(object.Translation.x, 60.0f);
  EXPECT_FLOAT_EQ(object.World._41, 60.0f);
  Scene.Advance(1.0f);
  EXPECT_FLOAT_EQ(object.Translation.x, 90.0f);
}

TEST_F(SceneObjectTest, WaveXformPutsTheAnimationWhereTheMusicIs) {
  CSceneObject& object = LoadObject(Moving());
  const uint8_t on = 1;
  object.SetVar(OBJ_WAVE_XFORM, &on);
  // The level is scaled by 1.2 times the 100 frames and capped at the end: 0.5 gives 60, 0.8334
  // gives 100.008 and so 100, and 1.0 would give 120. The 12 passed to Update plays no part.
  struct {
    float Music, Frame;
  } cases[] = {{0.5f, 60}, {0.8334f, 100}, {1.0f, 100}, {0.0f, 0}};
  for (const auto& c : cases) {
    SetMusic(c.Music);
    object.Update(12.0f);
    EXPECT_FLOAT_EQ(object.ObjectTime, c.Frame) << c.Music;
  }
  object.SetVar(OBJ_XFORM_CHAN, "77"); // no such channel: silence
  SetMusic(0.5f);
  object.Update(12.0f);
  EXPECT_FLOAT_EQ(object.ObjectTime, 0.0f);
}

// A value set by hand serves as a marker: Update would overwrite it if it evaluated the track or
// the single morph frame. World keeps the 7 from the file's key, not the 1 written into
// Translation.
TEST_F(SceneObjectTest, TracksWithOneKeyAreNotEvaluated) {
  TSceneFileObject file = Moving();
  file.PositionKeys = {{0}, {{7, 8, 9}}};
  CSceneObject& object = LoadObject(file);
  object.Translation = {1, 1, 1}; // a single-key track would not put it back
  object.Update(50.0f);
  ExpectVector(object.Translation, 1, 1, 1);
  EXPECT_FLOAT_EQ(object.World._41, 7.0f);
  object.Vertices[0] = {5, 5, 5}; // a single morph frame does not touch the vertices either
  object.Update(60.0f);
  ExpectVector(object.Vertices[0], 5, 5, 5);
}

TEST_F(SceneObjectTest, MorphFramesBlendTheVertices) {
  TSceneFileObject file = Moving();
  file.FrameTimes = {0, 10};
  // The second frame's positions follow the first's in the same list, one for each of the three
  // vertices. At frame 5 of 10 vertex 0 has x = (1 + 3) / 2 = 2 and vertex 1 has z = 5.
  file.Positions.insert(file.Positions.end(), {{3, 2, 0.5f}, {0, 0, 10}, {0, 1, 0}});
  CSceneObject& object = LoadObject(file);
  object.Update(5.0f);
  ExpectVector(object.Vertices[0], 2, 2, 0.5f);
  ExpectVector(object.Vertices[1], 0, 0, 5);
  object.Update(15.0f); // wraps to 5
  ExpectVector(object.Vertices[1], 0, 0, 5);
}

// The deformers at frame 240 with the defaults (MorphScale 1, MorphX/Y/Z 0.25, MorphSpeed 0.5): T = 1.
// Vertex 0 is (1, 2, 0.5) ((1, 2, 3) for "MorphA"); the expected numbers are the formulas worked out in double
// precision.
TEST_F(SceneObjectTest, EachDeformerMovesAKnownVertexWhereItsFormulaSays) {
  struct {
    int Mode;
    TVector3 Vertex;
  } cases[] = {
      {MORPH_Y, {-0.0361764f, 2.0f, 1.4937634f}},
      {MORPH_T, {0.4205649f, 2.1325824f, 0.7316457f}},
  };
  for (const auto& c : cases) {
    // At the origin: "MorphT" measures its wave from the object's translation.
    CSceneObject& object = LoadObject(RigidObject("Still", {{1, 2, 0.5f}, {0, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0}}));
    object.SetVar(OBJ_MORPH_MODE, &c.Mode);
    object.Update(240.0f);
    ExpectVector(object.Vertices[0], c.Vertex.x, c.Vertex.y, c.Vertex.z, 2e-5f);
  }
}

TEST_F(SceneObjectTest, MorphAPulsesEachAxis) {
  TSceneFileObject file = RigidObject("A", {{1, 2, 3}, {0, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0}});
  CSceneObject& object = LoadObject(file);
  const int mode = MORPH_A;
  object.SetVar(OBJ_MORPH_MODE, &mode);
  object.Update(240.0f);
  // Each axis has a factor of its own, about 1.0957, 1.0825 and 1.0715 here; three different
  // coordinates make a mixed-up axis show.
  ExpectVector(object.Vertices[0], 1.0957021f, 2.1649958f, 3.3214649f, 2e-5f);
}

TEST_F(SceneObjectTest, MorphYTurnsNormalsWithoutTheRadialFactor) {
  TSceneFileObject file = RigidObject("Y", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0}});
  CSceneObject& object = LoadObject(file);
  // The normal is set in the rest data, from which the deformer starts. Turned about the y axis by
  // a, (0, 0, 1) becomes (-sin a, 0, cos a) and keeps its length of 1; the factor that scales x
  // and z of the position would change that.
  object.RestVertexNormals[0] = {0, 0, 1};
  const int mode = MORPH_Y;
  object.SetVar(OBJ_MORPH_MODE, &mode);
  object.Update(240.0f); // vertex 0 at height 0: a = 4 (0.25 cos(0.1) + 0.25 sin(0.12)) = 1.1147169
  EXPECT_NEAR(object.VertexNormals[0].x, -std::sin(1.1147169f), 1e-5);
  EXPECT_NEAR(object.VertexNormals[0].z, std::cos(1.1147169f), 1e-5);
}

TEST_F(SceneObjectTest, MorphGWritesAHeightGradientIntoTheTextureCoordinates) {
  TSceneFileObject file = RigidObject("G", {{0, 63.75f, 0}, {0, -5, 0}, {0, 200, 1}}, {{{0, 1, 2}, 0}});
  CSceneObject& object = LoadObject(file);
  // The full height h is 255 x MorphX. Vertex 0 at 63.75 is half way up and gets 1 - 63.75 / 127.5
  // = 0.5; vertex 2 at 200 is cut off to 0 and vertex 1 at -5 to 1.
  const float x = 0.5f; // h = 127.5
  object.SetVar(OBJ_MORPH_X, &x);
  const int mode = MORPH_G;
  object.SetVar(OBJ_MORPH_MODE, &mode);
  object.Update(0.0f);
  // Corners after the flip: vertex 0, 2, 1.
  EXPECT_FLOAT_EQ(object.TexCoords[0].u, 0.5f);
  EXPECT_FLOAT_EQ(object.TexCoords[1].v, 0.0f) << "at h or above";
  EXPECT_FLOAT_EQ(object.TexCoords[2].u, 1.0f) << "at 0 or below";
  const int none = MORPH_NONE;
  // No Update follows: setting the mode alone has to bring back the texture coordinates.
  object.SetVar(OBJ_MORPH_MODE, &none);
  EXPECT_FLOAT_EQ(object.TexCoords[0].u, 0.0f) << "None restores the file's coordinates at once";
  ExpectVector(object.Vertices[0], 0, 63.75f, 0);
}

TEST_F(SceneObjectTest, NeutralDeformersKeepTheShapeAndNothingDrifts) {
  const float zero = 0.0f;
  struct {
    int Mode;
    bool Neutral;
  } cases[] = {{MORPH_A, true}, {MORPH_T, true}, {MORPH_Y, false}};
  for (const auto& c : cases) {
    CSceneObject& object = LoadObject(Moving());
    for (int var : {OBJ_MORPH_X, OBJ_MORPH_Y, OBJ_MORPH_Z}) object.SetVar(var, &zero);
    object.SetVar(OBJ_MORPH_MODE, &c.Mode);
    // If an update built on the result of the one before, errors would add up over 300 frames.
    // Each must start from the rest shape.
    for (int frame = 0; frame < 300; ++frame) object.Update(static_cast<float>(frame));
    // A copy, since the Update below writes to the same vertex again.
    const TVector3 afterMany = object.Vertices[0];
    if (c.Neutral) ExpectVector(afterMany, 1, 2, 0.5f);
    // "MorphY" with no twist still breathes: x and z scale by k between 0.5 and 1.5, y stays.
    if (!c.Neutral) {
      EXPECT_FLOAT_EQ(afterMany.y, 2.0f);
      // x and z share the factor k, so their ratio stays at the file's 0.5 / 1 whatever k is at
      // this frame.
      EXPECT_NEAR(afterMany.z / afterMany.x, 0.5f, 1e-5);
    }
    object.SetVar(OBJ_MORPH_MODE, &c.Mode);
    object.Update(299.0f);
    // Tolerance 0: setting the same mode again and repeating frame 299 must give the very same
    // numbers.
    ExpectVector(object.Vertices[0], afterMany.x, afterMany.y, afterMany.z, 0);
  }
}

TEST_F(SceneObjectTest, VariablesAreListedSetAndRead) {
  const TVar* vars = CSceneObject::Vars();
  const char* names[] = {"RenderMode", "WaveXform", "XformChan", "MorphMode", "MorphScale",
                         "MorphSpeed", "MorphX",    "MorphY",    "MorphZ"};
  // An entry's place in the table equals its Index, the number SetVar and GetVar take. The list
  // ends with a VAR_END entry, here at 9.
  for (int i = 0; i < 9; ++i) {
    EXPECT_STREQ(vars[i].Name, names[i]);
    EXPECT_EQ(vars[i].Index, i);
  }
  EXPECT_EQ(vars[9].Class, VAR_END);
  EXPECT_EQ(vars[3].NumOptions, 5);
  EXPECT_STREQ(vars[3].Options[4], "MorphT");
  EXPECT_EQ(vars[5].Flag, 1);
  CSceneObject& object = LoadObject(Moving());
  // The channel is set as text but stored as a number: leading digits count, "3abc" giving 3, and
  // text without any gives 0. GetVar hands it back as text.
  object.SetVar(OBJ_XFORM_CHAN, "3abc");
  EXPECT_STREQ(static_cast<const char*>(object.GetVar(OBJ_XFORM_CHAN)), "3");
  object.SetVar(OBJ_XFORM_CHAN, nullptr);
  EXPECT_EQ(object.XformChan, 3) << "a null text changes nothing";
  object.SetVar(OBJ_XFORM_CHAN, "x");
  EXPECT_EQ(object.XformChan, 0);
  const float speed = 0.75f;
  object.SetVar(OBJ_MORPH_SPEED, &speed);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(object.GetVar(OBJ_MORPH_SPEED)), 0.75f);
  // Index 9 is one past the last variable: setting it does nothing, and reading it or -1 gives
  // null.
  object.SetVar(9, &speed);
  EXPECT_EQ(object.GetVar(9), nullptr);
  EXPECT_EQ(object.GetVar(-1), nullptr);
}

TEST_F(SceneObjectTest, TheCurrentCameraFollowsItsPathsAndOthersStay) {
  TSceneFile file;
  file.FramesPerSecond = 10;
  TSceneFileCamera moving = StillCamera({0, 0, 0}, {0, 0, 1}, 0.5f);
  moving.EyeKeys = {{0, 10}, {{0, 0, 0}, {10, 10, 10}}};
  moving.FovKeys = {{0, 10}, {{0.5f}, {1.5f}}};
  // Both cameras have the same paths, so the second one staying at the origin shows that only the
  // current camera is evaluated. At frame 5 of 10 the field of view is (0.5 + 1.5) / 2 = 1.
  file.Cameras = {moving, moving};
  SaveScene("cameras.scn", file);
  ASSERT_TRUE(Scene.Load("cameras.scn"));
  Scene.SetTime(0.5f); // frame 5
  EXPECT_FLOAT_EQ(Scene.Cameras[0].FieldOfView, 1.0f);
  ExpectVector(Scene.Cameras[0].Eye, 5, 5, 5); // the two-key spline's midpoint
  ExpectVector(Scene.Cameras[1].Eye, 0, 0, 0);
  Scene.Cameras[0].ManualFov = true;
  Scene.Cameras[0].FieldOfView = 0.25f;
  Scene.SetTime(0.2f);
  EXPECT_FLOAT_EQ(Scene.Cameras[0].FieldOfView, 0.25f) << "a hand-set field of view is not evaluated";
}

// A seek moves the clock through every step but evaluates the objects only when they are drawn or changed. The
// objects must then stand exactly where evaluating every step leaves them: here a morphing, moving object whose
// deformer switches from "MorphA" (which moves y) to "MorphY" (which keeps the y it finds) while music drives it.
TEST_F(SceneObjectTest, ObjectsEvaluatedOnlyWhenChangedOrDrawnStandWhereEveryStepLeavesThem) {
  TSceneFileObject file = Moving();
  file.RotationKeys = {{0, 50}, {{0, 0, 0, 1}, {0, 1, 0, 1}}};
  LoadObject(file);
  CScene everyStep;
  // LoadObject has left object.scn in the scratch folder, so both scenes start from the same file.
  ASSERT_TRUE(everyStep.Load("object.scn")) << Log();
  const int morphA = MORPH_A, morphY = MORPH_Y;
  const uint8_t on = 1;
  for (CScene* scene : {&Scene, &everyStep}) scene->SetVar(SCENE_OBJECTS, 0, OBJ_MORPH_MODE, &morphA);
  for (int step = 0; step < 40; ++step) {
    SetMusic(0.01f * static_cast<float>(step % 9));
    if (step == 17)
      for (CScene* scene : {&Scene, &everyStep}) scene->SetVar(SCENE_OBJECTS, 0, OBJ_MORPH_MODE, &morphY);
    if (step == 29)
      for (CScene* scene : {&Scene, &everyStep}) scene->SetVar(SCENE_OBJECTS, 0, OBJ_WAVE_XFORM, &on);
    const float seconds = 0.37f * static_cast<float>(step);
    Scene.MoveClock(seconds);
    everyStep.SetTime(seconds);
  }
  // Brings the objects up to the clock's last position, as a draw would, before the two scenes are
  // compared.
  Scene.UpdateObjects();
  const CSceneObject &late = Scene.Objects[0], &early = everyStep.Objects[0];
  ASSERT_EQ(late.Vertices.size(), early.Vertices.size());
  // Compared byte by byte, not within a tolerance: both ways have to run the same sums on the same
  // input.
  EXPECT_EQ(std::memcmp(late.Vertices.data(), early.Vertices.data(), late.Vertices.size() * sizeof(TVector3)), 0);
  EXPECT_EQ(std::memcmp(late.VertexNormals.data(), early.VertexNormals.data(),
                        late.VertexNormals.size() * sizeof(TVector3)),
            0);
  EXPECT_EQ(std::memcmp(&late.World, &early.World, sizeof(D3DXMATRIX)), 0);
  EXPECT_EQ(late.ObjectTime, early.ObjectTime);
  // The file's y is 2. Had the late scene skipped evaluating "MorphA" at the switch, "MorphY"
  // would have found and kept that 2.
  EXPECT_NE(late.Vertices[0].y, 2.0f) << "the y that MorphA left is kept by MorphY";
}
