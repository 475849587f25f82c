/*
 * Tests a scene at run time: its clock, camera switching, light intensity, field of view, music
 * and noise pushes, fog, and the lookup of groups, items and variables. A test calls Load, which
 * writes a scene to disk and reads it back into Scene, then sets variables by group, item and
 * index and compares the public state with worked numbers. Camera variables are checked after a
 * further SetTime, whereas a light's intensity changes its colour at once.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/shader_constants.h"
#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

// Scenes with moving cameras and coloured lights, loaded through the file format.
class SceneRuntimeTest : public SceneConstantsTest {
 protected:
  // Camera c stands at x = c and rises from y = 0 to 100 over frames 0 to 100, while its field of
  // view goes from 0.5 to 1.5. The expected values below are worked out from these tracks, so a
  // changed key changes them too. At 30 frames a second the tracks last 3.33 seconds, so the
  // SetTime values of 0 to 3 used here stay inside them.
  void Load(int cameras, int lights = 0) {
    TSceneFile file;
    file.EndFrame = 100;
    file.FramesPerSecond = 30;
    file.Objects.push_back(SharedCube());
    for (int c = 0; c < cameras; ++c) {
      TSceneFileCamera camera = StillCamera({float(c), 0, -10}, {0, 0, 0}, 0.5f);
      camera.EyeKeys = {{0, 100}, {{float(c), 0, -10}, {float(c), 100, -10}}};
      camera.FovKeys = {{0, 100}, {{0.5f}, {1.5f}}};
      file.Cameras.push_back(camera);
    }
    for (int l = 0; l < lights; ++l) {
      TSceneFileLight light = WhiteLight({0, 10, 0});
      light.Red = 0.2f;
      light.Green = 0.1f;
      light.Blue = 0.0f;
      file.Lights.push_back(light);
    }
    // A second Load in the same test overwrites this file. The name is also part of the warning
    // text that the test without cameras looks for.
    SaveScene("runtime.scn", file);
    // A fatal assertion leaves only this function, so after a failed load the test body still runs
    // on.
    ASSERT_TRUE(Scene.Load("runtime.scn")) << Log();
  }

  // SetVar gets the address of the value, so T must have the size of the variable: uint8_t for a
  // flag, int32_t for the render mode, float for a slider. Text goes to SetVar directly, because
  // there the pointer itself is the text.
  template <typename T>
  void Set(int32_t group, int32_t item, int32_t var, T value) {
    Scene.SetVar(group, item, var, &value);
  }
  // The variable must exist, since GetVar returns null otherwise and the result is read unchecked.
  float GetFloat(int32_t group, int32_t item, int32_t var) {
    return *static_cast<const float*>(Scene.GetVar(group, item, var));
  }

  CScene Scene;
};

// Indices of a camera's variables in the order of GroupVars(SCENE_CAMERAS). FOV is 7, where the
// last test finds the name "Fov", and index 8 holds the end mark.
enum { FFT_CHAN, FFT_X, FFT_Y, FFT_Z, NOISE_SCALE, NOISE, MANUAL_FOV, FOV };

} // namespace

TEST_F(SceneRuntimeTest, OnlyTheCurrentCameraFollowsTheSceneClock) {
  Load(2);
  Scene.SetTime(2.0f); // frame 60 of 100
  const float y = Scene.Cameras[0].Eye.y;
  EXPECT_GT(y, 55.0f) << "the eased path from 0 to 100 is past its middle";
  EXPECT_LT(y, 65.0f);
  // The field of view runs linearly, unlike the eased eye: 0.5 + 60 / 100 * 1.0 = 1.1.
  EXPECT_NEAR(Scene.Cameras[0].FieldOfView, 1.1f, 1e-5f);
  EXPECT_FLOAT_EQ(Scene.Cameras[1].Eye.y, 0.0f) << "another camera keeps its last update";
  Scene.NextCamera();
  // Setting the same time again evaluates the newly chosen camera at frame 60, so its y can be
  // compared with the copy taken from camera 0.
  Scene.SetTime(2.0f);
  EXPECT_FLOAT_EQ(Scene.Cameras[1].Eye.y, y) << "the same path at the same frame";
  Scene.Advance(1.0f);
  EXPECT_GT(Scene.Cameras[1].Eye.y, y);
  EXPECT_FLOAT_EQ(Scene.Cameras[0].Eye.y, y);
}

TEST_F(SceneRuntimeTest, CamerasSwitchWrappingAtBothEnds) {
  Load(3);
  // The steps run on from each other, starting at camera 0, so their order matters: the first goes
  // back from 0 to 2 and the next forward from 2 to 0.
  struct Step {
    void (CScene::*Switch)();
    int32_t Expected;
  } steps[] = {{&CScene::PrevCamera, 2}, {&CScene::NextCamera, 0}, {&CScene::NextCamera, 1},
               {&CScene::NextCamera, 2}, {&CScene::NextCamera, 0}, {&CScene::PrevCamera, 2}};
  for (const Step& step : steps) {
    (Scene.*step.Switch)();
    EXPECT_EQ(Scene.CurrentCamera, step.Expected);
  }
}

TEST_F(SceneRuntimeTest, ARandomCameraIsAnotherOneAndASingleCameraStays) {
  Load(3);
  std::set<int32_t> seen;
  // With three cameras and so many switches, the chance that a fair pick misses one of them is
  // negligible.
  for (int i = 0; i < 200; ++i) {
    const int32_t before = Scene.CurrentCamera;
    Scene.RandomCamera();
    EXPECT_NE(Scene.CurrentCamera, before);
    seen.insert(Scene.CurrentCamera);
  }
  EXPECT_EQ(seen.size(), 3u);

  // The first scene may have ended on camera 1 or 2, so the 0 expected below also shows that such
  // a number does not outlast the change to a scene with one camera.
  Load(1);
  Scene.RandomCamera(); // must return: there is no other camera to find
  EXPECT_EQ(Scene.CurrentCamera, 0);
}

TEST_F(SceneRuntimeTest, ASceneWithoutCamerasSaysSoAndRunsOn) {
  Load(0);
  EXPECT_NE(Log().find("WAR: Scene runtime.scn: it has no camera, so it shows only its background\n"),
            std::string::npos)
      << Log();
  Scene.SetTime(1.0f);
  Scene.NextCamera();
  Scene.PrevCamera();
  Scene.RandomCamera();
  EXPECT_EQ(Scene.CurrentCamera, 0);
  EXPECT_EQ(Scene.ActiveCamera(), nullptr);
  Scene.CurrentCamera = 7; // as the effect's "Camera" variable may set it
  Scene.SetTime(2.0f);
  EXPECT_EQ(Scene.ActiveCamera(), nullptr);
}

TEST_F(SceneRuntimeTest, LightIntensityScalesTheFileColourFivefold) {
  Load(1, 1);
  // A reference into Scene, so it shows the colour after each Set below without being fetched
  // again.
  const D3DCOLORVALUE& diffuse = Scene.Lights[0].Light.Diffuse;
  EXPECT_FLOAT_EQ(diffuse.r, 0.2f);
  EXPECT_FLOAT_EQ(diffuse.g, 0.1f);
  EXPECT_FLOAT_EQ(diffuse.b, 0.0f);
  // The colour becomes file colour * 5 * intensity: red is 0.2 * 5 * 1 = 1.0 here and 0.2 * 5 *
  // 0.1 = 0.1 further down. The file colour is the base both times, so settings do not compound.
  Set(SCENE_LIGHTS, 0, 0, 1.0f);
  EXPECT_FLOAT_EQ(diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(diffuse.g, 0.5f);
  EXPECT_FLOAT_EQ(diffuse.b, 0.0f);
  EXPECT_FLOAT_EQ(GetFloat(SCENE_LIGHTS, 0, 0), 1.0f);
  Set(SCENE_LIGHTS, 0, 0, 0.1f);
  EXPECT_FLOAT_EQ(diffuse.r, 0.1f);
}

TEST_F(SceneRuntimeTest, ManualFieldOfViewComesFromTheSliderInNinetiethsOfARadian) {
  Load(1);
  // The angle is (30 + 180 * slider) / 90. A slider of 0.2 gives 66 / 90 = 0.7333, and the ends 0
  // and 1 give 0.3333 and 2.3333.
  struct Case {
    float Slider;
    float Expected;
  } cases[] = {{0.2f, 0.7333333f}, {0.0f, 0.3333333f}, {1.0f, 2.3333333f}};
  Set(SCENE_CAMERAS, 0, MANUAL_FOV, uint8_t{1});
  for (const Case& c : cases) {
    Set(SCENE_CAMERAS, 0, FOV, c.Slider);
    Scene.SetTime(3.0f);
    EXPECT_NEAR(Scene.Cameras[0].FieldOfView, c.Expected, 1e-5f) << c.Slider;
  }
  Set(SCENE_CAMERAS, 0, MANUAL_FOV, uint8_t{0});
  Scene.SetTime(3.0f);
  // Frame 90 of the track gives 0.5 + 0.9 = 1.4, so the slider's last value leaves no trace once
  // the flag is off.
  EXPECT_NEAR(Scene.Cameras[0].FieldOfView, 1.4f, 1e-5f) << "the track again";
}

TEST_F(SceneRuntimeTest, MusicPushesTheEyeAlongEachAxisByItsOffset) {
  Load(1);
  const float music = 0.1f;
  SetShaderConstant(SC_WAVEFREQ2, &music);
  // An offset of 0.5 is neutral, and the push is (offset - 0.5) * 1000 * music. With music at 0.1,
  // an offset of 1 moves the eye by 50, and 0.75 on z moves it by 25, from -10 to 15.
  struct Case {
    const char* Chan;
    int32_t Axis;
    float Offset;
    TVector3 Expected;
  } cases[] = {
      {"2", FFT_Y, 1.0f, {0, 50, -10}},  {"2", FFT_Y, 0.5f, {0, 0, -10}}, {"2", FFT_X, 0.0f, {-50, 0, -10}},
      {"2", FFT_Z, 0.75f, {0, 0, 15}},   {"0", FFT_Y, 1.0f, {0, 0, -10}}, // "WAVE" is silent here
      {"9", FFT_Y, 1.0f, {0, 0, -10}},   // no such channel: silence
  };
  for (const Case& c : cases) {
    // Puts the three axes back to neutral, as the case before has left its own offset in one of
    // them.
    for (int axis : {FFT_X, FFT_Y, FFT_Z}) Set(SCENE_CAMERAS, 0, axis, 0.5f);
    Scene.SetVar(SCENE_CAMERAS, 0, FFT_CHAN, c.Chan);
    Set(SCENE_CAMERAS, 0, c.Axis, c.Offset);
    Scene.SetTime(0.0f);
    const TVector3& eye = Scene.Cameras[0].Eye;
    EXPECT_NEAR(eye.x, c.Expected.x, 1e-3f) << c.Chan << " " << c.Axis;
    EXPECT_NEAR(eye.y, c.Expected.y, 1e-3f) << c.Chan << " " << c.Axis;
    EXPECT_NEAR(eye.z, c.Expected.z, 1e-3f) << c.Chan << " " << c.Axis;
  }
  EXPECT_STREQ(static_cast<const char*>(Scene.GetVar(SCENE_CAMERAS, 0, FFT_CHAN)), "9");
  Scene.SetVar(SCENE_CAMERAS, 0, FFT_CHAN, nullptr);
  EXPECT_EQ(Scene.Cameras[0].FftChan, 9) << "a null text changes nothing";
}

TEST_F(SceneRuntimeTest, NoiseShakesTheEyeWithinHalfItsSpanWithoutAccumulating) {
  Load(1);
  Set(SCENE_CAMERAS, 0, NOISE_SCALE, 0.1f);
  Set(SCENE_CAMERAS, 0, NOISE, 0.2f); // span 20: each axis moves by 0 to 10
  // At a fixed time the eye starts from (0, 0, -10) again in each round. Pushes that added up
  // would soon carry it past these bounds.
  for (int i = 0; i < 50; ++i) {
    Scene.SetTime(0.0f);
    const TVector3& eye = Scene.Cameras[0].Eye;
    EXPECT_GE(eye.x, 0.0f);
    EXPECT_LE(eye.x, 10.0f);
    EXPECT_GE(eye.y, 0.0f);
    EXPECT_LE(eye.y, 10.0f);
    EXPECT_GE(eye.z, -10.0f);
    EXPECT_LE(eye.z, 0.0f);
  }
}

TEST_F(SceneRuntimeTest, FogVariablesAndTheirDefaults) {
  Load(1);
  EXPECT_FALSE(*static_cast<const bool*>(Scene.GetVar(SCENE_FOG, 0, 0)));
  EXPECT_FLOAT_EQ(GetFloat(SCENE_FOG, 0, 4), 0.25f);
  EXPECT_FLOAT_EQ(GetFloat(SCENE_FOG, 0, 5), 0.5f);
  Set(SCENE_FOG, 0, 0, uint8_t{1});
  Set(SCENE_FOG, 0, 1, 0.5f);
  Set(SCENE_FOG, 0, 3, 1.0f);
  Set(SCENE_FOG, 0, 4, 0.1f);
  Set(SCENE_FOG, 0, 5, 0.9f);
  // Were the item number ignored, this would overwrite the near value of 0.1 checked below.
  Set(SCENE_FOG, 1, 4, 0.7f); // there is one fog item only
  EXPECT_TRUE(Scene.FogEnable);
  EXPECT_FLOAT_EQ(Scene.FogColor[0], 0.5f);
  // Variable 2 was left unset on purpose, which shows that 1 and 3 reach their own colour parts.
  EXPECT_FLOAT_EQ(Scene.FogColor[1], 0.0f);
  EXPECT_FLOAT_EQ(Scene.FogColor[2], 1.0f);
  EXPECT_FLOAT_EQ(Scene.FogNear, 0.1f);
  EXPECT_FLOAT_EQ(Scene.FogFar, 0.9f);
  Load(1);
  EXPECT_FALSE(Scene.FogEnable) << "a load starts from the defaults";
  EXPECT_FLOAT_EQ(Scene.FogNear, 0.25f);
}

TEST_F(SceneRuntimeTest, GroupsItemsAndVariablesAnswerOnlyForWhatExists) {
  Load(2, 1);
  struct Name {
    int32_t Group, Item;
    const char* Expected; // null: none
  } names[] = {{SCENE_OBJECTS, 0, "SharedCube"}, {SCENE_OBJECTS, 1, nullptr}, {SCENE_LIGHTS, 0, "1"},
               {SCENE_LIGHTS, 1, nullptr},         {SCENE_CAMERAS, 1, "2"},       {SCENE_CAMERAS, 2, nullptr},
               {SCENE_CAMERAS, -1, nullptr},       {SCENE_FOG, 0, "Fog"},         {SCENE_FOG, 1, nullptr},
               {4, 0, nullptr},                    {-1, 0, nullptr}};
  for (const Name& n : names) {
    const char* name = Scene.ItemName(n.Group, n.Item);
    EXPECT_EQ(name ? std::string(name) : "(none)", n.Expected ? n.Expected : "(none)") << n.Group << " " << n.Item;
  }
  const char* groups[] = {"Objects", "Lights", "Cameras", "Fog"};
  // The names array has four entries, so a new group needs a name there as well.
  for (int32_t g = 0; g < SCENE_GROUP_COUNT; ++g) {
    EXPECT_STREQ(CScene::GroupName(g), groups[g]);
    ASSERT_NE(CScene::GroupVars(g), nullptr);
  }
  EXPECT_EQ(CScene::GroupName(4), nullptr);
  EXPECT_EQ(CScene::GroupVars(4), nullptr);
  EXPECT_STREQ(CScene::GroupVars(SCENE_CAMERAS)[7].Name, "Fov");
  EXPECT_EQ(CScene::GroupVars(SCENE_CAMERAS)[8].Class, VAR_END);
  EXPECT_STREQ(CScene::GroupVars(SCENE_FOG)[0].Name, "Enable Fog");
  EXPECT_EQ(CScene::GroupVars(SCENE_FOG)[6].Class, VAR_END);
  EXPECT_STREQ(CScene::GroupVars(SCENE_LIGHTS)[0].Name, "Intens");

  // Out of range: ignored by set, none from get.
  Set(SCENE_CAMERAS, -1, FOV, 0.9f);
  Set(SCENE_CAMERAS, 2, FOV, 0.9f);
  Set(SCENE_CAMERAS, 0, 8, 0.9f);
  Set(SCENE_LIGHTS, 1, 0, 0.9f);
  // The slider default of 0.2 differs from the 0.9 written above, so a write that landed on a
  // wrong item would show.
  EXPECT_FLOAT_EQ(Scene.Cameras[0].Fov, 0.2f);
  EXPECT_FLOAT_EQ(Scene.Cameras[1].Fov, 0.2f);
  EXPECT_FLOAT_EQ(Scene.Lights[0].Intens, 1.0f);
  EXPECT_EQ(Scene.GetVar(SCENE_CAMERAS, 2, FOV), nullptr);
  EXPECT_EQ(Scene.GetVar(SCENE_CAMERAS, 0, 8), nullptr);
  EXPECT_EQ(Scene.GetVar(SCENE_LIGHTS, 0, 1), nullptr);
  EXPECT_EQ(Scene.GetVar(SCENE_FOG, 0, 6), nullptr);
  EXPECT_EQ(Scene.GetVar(SCENE_OBJECTS, 1, 0), nullptr);
  EXPECT_EQ(Scene.GetVar(5, 0, 0), nullptr);
  // Objects are reached through their group.
  Set(SCENE_OBJECTS, 0, 0, int32_t{3});
  EXPECT_EQ(Scene.Objects[0].RenderMode, 3);
}
