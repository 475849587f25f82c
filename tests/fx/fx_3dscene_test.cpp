/*
 * Checks an effect that draws a 3D scene into its own target, from loading its definition file to
 * the pixels it leaves. Each test writes a scene and an fx.xml under the fixture's Root, loads the
 * effect from that definition, changes it through variables, commands or the clock, then reads
 * state or pixels back. The scene has to be saved before the effect is loaded, because loading
 * reads it from disk. Variables are reached by index through untyped pointers, so index order and
 * value types have to match the effect's own table.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fx/fx_3dscene.h"
#include "fx/fx_factory.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render_fixture.h"
#include "scene/scene.h"
#include "tests/scene/scene_fixture.h"

namespace {

// Read-back pictures are flat arrays indexed as row * kWidth + column, so column 150 of row 240 is
// 240 * 640 + 150 = 153750.
constexpr int kWidth = 640, kHeight = 480;

// A white square of half-size 1 at depth 10, moving from x = -3 at frame 0 to x = 3 at frame 30.
TSceneFileObject MovingSquare() {
  // Two keys give a straight move of 6 units in 30 frames: at 30 frames a second, 0.5 s is frame
  // 15, where x = 0.
  TSceneFileObject square = Square("Mover", 10, 1);
  square.PositionKeys = {{0, 30}, {{-3, 0, 10}, {3, 0, 10}}};
  return square;
}

// Pixels where the moving square stands at frames 0 and 30, seen from the origin.
constexpr int kLeft = 240 * kWidth + 150, kRight = 240 * kWidth + 490;

// 3D scene effects loaded from definition files as a show loads them, drawn into their own targets.
class FX3DSceneTest : public RenderTest {
 protected:
  // Writes both pictures every time, whichever one the scene's material list names. The global
  // SaveScene needs its :: because this member hides it.
  void SaveScene(const TSceneFile& file) {
    std::filesystem::create_directories(Root / "effects/scene");
    ::SaveScene((Root / "effects/scene/scene.scn").string(), file);
    SavePicture((Root / "effects/scene/white.png").string(), 0xFFFFFFFF);
    SavePicture((Root / "effects/scene/green.png").string(), 0xFF00FF00);
  }

  // The effect of a definition naming fxfile (no element when null), started; null when it did not load.
  std::unique_ptr<CFX3DScene> Load(const char* fxfile = "scene.scn") {
    // Leaving the element out differs from naming a missing file: each case has its own error
    // line.
    const std::string file = fxfile ? std::string("<fxfile>") + fxfile + "</fxfile>" : "";
    WriteFile("fx.xml", "<layer><effect fxclass=\"FX3DScene\"><fxdir>scene</fxdir>" + file + "</effect></layer>");
    // The downcast is unchecked and relies on the definition above naming FX3DScene; the test of
    // both keys does the checked cast.
    std::unique_ptr<CFX3DScene> fx(static_cast<CFX3DScene*>(LoadFXDefinition("fx.xml")));
    if (fx) fx->Start();
    return fx;
  }

  // Reads the target back at the fixture's 640 by 480, so it does not suit a renderer set to
  // another size.
  std::vector<D3DCOLOR> Draw(CFX3DScene& fx) {
    g_Renderer.BeginScene();
    fx.Draw(&g_Renderer);
    g_Renderer.EndScene();
    return ReadPixels(g_Pool->GetTexture(fx.Target)->Surface, kWidth, kHeight);
  }

  // Only the address of the value goes to SetVar, so T must be the variable's exact type: int32_t
  // for the camera, uint8_t for the switches, float for the rest. Callers spell the type out, as
  // in uint8_t{1}, because a bare 1 would pass an int.
  template <typename T>
  void Set(CFX& fx, int32_t var, T value) {
    fx.SetVar(-1, 0, var, &value);
  }

  // A null arg leaves Args empty, which is how a command without its parameter is tried.
  static void Run(CFX& fx, const char* keyword, const char* arg = nullptr) {
    TCommand command;
    command.Keyword = keyword;
    if (arg) command.Args.push_back(arg);
    fx.Command(&command);
  }
};

// Positions in the table returned by GetVars(-1), in the same order as the names checked below;
// the table's VAR_END stands at index 8.
enum { CAMERA, CLEAR, ALPHA_BACK, RED, GREEN, BLUE, MOTION_BLUR, MOTION_INTENS };

int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }

} // namespace

TEST_F(FX3DSceneTest, BothKeysLoadTheSceneWithItsLengthAndUpToSixteenCameraNames) {
  TSceneFile file = SceneWith({"white.png"}, {MovingSquare()}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f));
  file.StartFrame = 10;
  file.EndFrame = 100;
  // With the camera SceneWith already put in, this makes 20, four more than the option list shows.
  for (int c = 1; c < 20; ++c) file.Cameras.push_back(StillCamera({float(c), 0, 0}, {float(c), 0, 1}, 0.8f));
  SaveScene(file);
  for (const char* key : {"FX3DScene", "FXEscena3D"}) {
    WriteFile("fx.xml", std::string("<layer><effect fxclass=\"") + key +
                            "\"><fxdir>scene</fxdir><fxfile>scene.scn</fxfile></effect></layer>");
    // Loaded without the helper because the class key changes, and the checked cast proves that
    // each key gives the same class.
    std::unique_ptr<CFX> fx(LoadFXDefinition("fx.xml"));
    ASSERT_NE(dynamic_cast<CFX3DScene*>(fx.get()), nullptr) << key << Log();
    EXPECT_FLOAT_EQ(fx->Length, 3.0f) << "(100 - 10) frames at 30 per second";
    const TVar& camera = fx->GetVars(-1)[CAMERA];
    EXPECT_EQ(camera.NumOptions, 16);
    EXPECT_STREQ(camera.Options[0], "1");
    EXPECT_STREQ(camera.Options[15], "16");
  }
  std::unique_ptr<CFX3DScene> fx = Load();
  // Nineteen steps from camera 0 end on 19, the last one, without wrapping.
  for (int i = 0; i < 19; ++i) Run(*fx, "SetNextCamera");
  EXPECT_EQ(fx->Scene->CurrentCamera, 19) << "the cameras past the sixteenth are reached by command";
  EXPECT_EQ(Log().find("ERR"), std::string::npos) << Log();
}

TEST_F(FX3DSceneTest, ASceneThatDoesNotLoadGivesItsLineAndNoEffect) {
  SaveScene(SceneWith({"white.png"}, {MovingSquare()}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
  // Cutting the file to 40 bytes keeps it present but incomplete, so loading has to fail on its
  // content and not on a missing name.
  std::filesystem::resize_file(Root / "effects/scene/scene.scn", 40);
  struct Case {
    const char* FxFile;
    const char* Line;
  } cases[] = {
      {nullptr, "ERR: FXFile not specified for a 3DScene\n"},
      {"nothere.scn", "ERR: Can't load 3DScene from FXFile nothere.scn\n"},
      {"scene.scn", "ERR: Can't load 3DScene from FXFile scene.scn\n"}, // cut short
  };
  for (const Case& c : cases) {
    // The log keeps growing across cases, so only the text added after this point is searched;
    // otherwise an earlier case's line could satisfy a later one.
    const size_t before = Log().size();
    EXPECT_EQ(Load(c.FxFile), nullptr);
    const std::string log = Log().substr(before);
    EXPECT_NE(log.find(c.Line), std::string::npos) << log;
    EXPECT_NE(log.find("ERR: Can't load FXClass FX3DScene\n"), std::string::npos) << log;
  }
}

TEST_F(FX3DSceneTest, VariablesOfTheEffectAndItsFourGroups) {
  TSceneFile file = SceneWith({"white.png"}, {MovingSquare()}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f));
  file.Cameras.push_back(StillCamera({5, 0, 0}, {5, 0, 1}, 0.8f));
  file.Lights.push_back(WhiteLight({0, 10, 0}));
  SaveScene(file);
  std::unique_ptr<CFX3DScene> fx = Load();
  ASSERT_NE(fx, nullptr) << Log();
  const char* names[] = {"Camera", "Clear", "AlphaBack", "Red", "Green", "Blue", "Motion Blur", "Motion Intens"};
  const TVar* vars = fx->GetVars(-1);
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(vars[i].Name, names[i]);
    EXPECT_EQ(vars[i].Flag, 1);
  }
  EXPECT_EQ(vars[8].Class, VAR_END);
  const char* groups[] = {"Objects", "Lights", "Cameras", "Fog"};
  // The group tables are compared as pointers: the effect must hand out the scene's own tables.
  // Group 4, just past the last, gives null.
  for (int g = 0; g < 4; ++g) {
    EXPECT_STREQ(fx->GetObjGroupName(g), groups[g]);
    EXPECT_EQ(fx->GetVars(g), CScene::GroupVars(g));
  }
  EXPECT_EQ(fx->GetObjGroupName(4), nullptr);
  EXPECT_EQ(fx->GetVars(4), nullptr);
  EXPECT_STREQ(fx->GetObjName(0, 0), "Mover");
  EXPECT_STREQ(fx->GetObjName(2, 1), "2");
  EXPECT_EQ(fx->GetObjName(2, 2), nullptr);

  EXPECT_EQ(*static_cast<const int32_t*>(fx->GetVar(-1, 0, CAMERA)), 0);
  Set(*fx, CAMERA, int32_t{1});
  EXPECT_EQ(fx->Scene->CurrentCamera, 1);
  EXPECT_EQ(*static_cast<const int32_t*>(fx->GetVar(-1, 0, CAMERA)), 1);
  Set(*fx, CLEAR, uint8_t{0});
  Set(*fx, MOTION_BLUR, uint8_t{1});
  Set(*fx, MOTION_INTENS, 0.25f);
  Set(*fx, GREEN, 0.75f);
  EXPECT_FALSE(fx->ClearEachFrame);
  EXPECT_TRUE(fx->Trails);
  EXPECT_FLOAT_EQ(fx->TrailAmount, 0.25f);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(fx->GetVar(-1, 0, GREEN)), 0.75f);
  EXPECT_EQ(fx->GetVar(-1, 0, 8), nullptr);
  // Variable 0 of the light group is converted both ways: 1.0 is stored as a diffuse of 5.0 and
  // reads back as 1.0.
  const float intens = 1.0f;
  fx->SetVar(1, 0, 0, &intens);
  EXPECT_FLOAT_EQ(fx->Scene->Lights[0].Light.Diffuse.r, 5.0f);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(fx->GetVar(1, 0, 0)), 1.0f);

  // A camera the scene does not have: said once, and the frame is the background alone.
  Set(*fx, CLEAR, uint8_t{1});
  // Trails were switched on above; they go off here so that no saved picture mixes with the
  // background.
  Set(*fx, MOTION_BLUR, uint8_t{0});
  Set(*fx, CAMERA, int32_t{5});
  EXPECT_NE(Log().find("WAR: 3DScene has no camera 5 (cameras 0 to 1); it shows only its background\n"),
            std::string::npos)
      << Log();
  fx->Run(0.1f);
  const std::vector<D3DCOLOR> pixels = Draw(*fx);
  // 0.75 * 255 = 191.25, cut to 191 or 0xBF. Every pixel must match, so nothing of the scene may
  // be drawn.
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x0000BF00u), kWidth * kHeight) << "green 0.75, alpha 0";
}

TEST_F(FX3DSceneTest, TimeCommandsAndTheClockMoveTheSceneWithTheEffect) {
  TSceneFile file = SceneWith({"white.png"}, {MovingSquare()}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f));
  file.Cameras.push_back(StillCamera({5, 0, 0}, {5, 0, 1}, 0.8f));
  file.Cameras.push_back(StillCamera({9, 0, 0}, {9, 0, 1}, 0.8f));
  SaveScene(file);
  std::unique_ptr<CFX3DScene> fx = Load();
  ASSERT_NE(fx, nullptr) << Log();
  // The keyword is matched without regard to case, and a comma serves as the decimal separator as
  // well as a point.
  Run(*fx, "settime", "0,5");
  EXPECT_FLOAT_EQ(fx->Time, 0.5f);
  EXPECT_FLOAT_EQ(fx->Scene->SceneTime, 0.5f);
  fx->Scene->UpdateObjects(); // as drawing does
  EXPECT_FLOAT_EQ(fx->Scene->Objects[0].Translation.x, 0.0f) << "frame 15 of the move";
  Run(*fx, "SetTime", "2.5");
  EXPECT_FLOAT_EQ(fx->Scene->SceneTime, 2.5f);
  Run(*fx, "SetTime");
  EXPECT_FLOAT_EQ(fx->Scene->SceneTime, 2.5f) << "no time given, nothing set";
  // Run scales the elapsed time by Speed: 2.5 + 0.25 * 2 = 3.0, and the scene's clock has to
  // follow the effect's.
  fx->Speed = 2.0f;
  fx->Run(0.25f);
  EXPECT_FLOAT_EQ(fx->Time, 3.0f);
  EXPECT_FLOAT_EQ(fx->Scene->SceneTime, 3.0f);
  fx->ResetTime();
  EXPECT_FLOAT_EQ(fx->Time, 0.0f);
  EXPECT_FLOAT_EQ(fx->Scene->SceneTime, 0.0f);

  // The steps build on each other from camera 0 of three: back wraps to 2, forward wraps to 0,
  // then 1. An expected -1 means any camera but the current one, so the random choice must not
  // repeat it.
  struct Step {
    const char* Keyword;
    int32_t Expected;
  } steps[] = {{"SetPrevCamera", 2}, {"setnextcamera", 0}, {"SetNextCamera", 1}, {"SetRandCamera", -1}};
  for (const Step& step : steps) {
    const int32_t before = fx->Scene->CurrentCamera;
    Run(*fx, step.Keyword);
    if (step.Expected >= 0)
      EXPECT_EQ(fx->Scene->CurrentCamera, step.Expected) << step.Keyword;
    else
      EXPECT_NE(fx->Scene->CurrentCamera, before) << step.Keyword;
  }
}

TEST_F(FX3DSceneTest, ACameraCommandChangesThePicture) {
  // Camera 1 sees a white square ahead; camera 2, 100 units aside, a green one.
  TSceneFileObject green = Square("Green", 10, 1);
  green.PositionKeys = {{0}, {{100, 0, 10}}};
  // Material 1 is the second picture in the list given to SceneWith, green.png.
  for (TFace& face : green.Faces) face.Material = 1;
  TSceneFile file = SceneWith({"white.png", "green.png"}, {Square("White", 10, 1), green},
                              StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f));
  file.Cameras.push_back(StillCamera({100, 0, 0}, {100, 0, 1}, 0.8f));
  SaveScene(file);
  std::unique_ptr<CFX3DScene> fx = Load();
  ASSERT_NE(fx, nullptr) << Log();
  const int centre = 240 * kWidth + 320;
  EXPECT_EQ(Draw(*fx)[centre], 0xFFFFFFFFu);
  Run(*fx, "SetNextCamera");
  // A zero step runs the effect between the command and the drawing without moving its clock.
  fx->Run(0.0f);
  EXPECT_EQ(Draw(*fx)[centre], 0xFF00FF00u);
  Run(*fx, "SetPrevCamera");
  fx->Run(0.0f);
  EXPECT_EQ(Draw(*fx)[centre], 0xFFFFFFFFu);
}

TEST_F(FX3DSceneTest, TheBackgroundIsTheClearColourWithItsAlpha) {
  SaveScene(SceneWith({"white.png"}, {MovingSquare()}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
  std::unique_ptr<CFX3DScene> fx = Load();
  ASSERT_NE(fx, nullptr) << Log();
  // Pixel 0 is the top left corner, which the square does not reach, so it shows the background
  // alone.
  EXPECT_EQ(Draw(*fx)[0], 0x00000000u) << "the defaults";
  Set(*fx, ALPHA_BACK, 1.0f);
  Set(*fx, RED, 1.0f);
  EXPECT_EQ(Draw(*fx)[0], 0xFFFF0000u);
  Set(*fx, ALPHA_BACK, 0.5f);
  Set(*fx, BLUE, 0.2f);
  // 0.5 * 255 = 127.5 is cut to 0x7F and 0.2 * 255 = 51 is 0x33; red is still 1.0 from the step
  // before.
  EXPECT_EQ(Draw(*fx)[0], 0x7FFF0033u);
}

TEST_F(FX3DSceneTest, ClearAndTrailsDecideWhatStaysOfTheLastFrame) {
  SaveScene(SceneWith({"white.png"}, {MovingSquare()}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
  struct Case {
    bool Clear, Trails;
    float Intens;
    int Left, Right; // red of the square's old and new places after the second frame
  } cases[] = {
      {true, false, 0.5f, 0, 255},   // cleared: only the new frame
      {false, false, 0.5f, 255, 255}, // not cleared: the picture accumulates
      // Trails: the saved picture, 2 darker, laid over the new frame at 0.2 + 0.6 x intensity.
      {true, true, 0.0f, 204, 204},
      {true, true, 0.5f, 127, 128},
      {false, true, 1.0f, 49, 51},
  };
  for (const Case& c : cases) {
    // A fresh effect for each case starts the clock at 0 and carries over no picture from the case
    // before.
    std::unique_ptr<CFX3DScene> fx = Load();
    ASSERT_NE(fx, nullptr) << Log();
    Set(*fx, CLEAR, uint8_t{c.Clear});
    Set(*fx, MOTION_BLUR, uint8_t{c.Trails});
    Set(*fx, MOTION_INTENS, c.Intens);
    const std::vector<D3DCOLOR> first = Draw(*fx);
    EXPECT_EQ(Red(first[kRight]), 0);
    fx->Run(1.0f); // frame 30: the square has moved to the right
    const std::vector<D3DCOLOR> second = Draw(*fx);
    const std::string what = "clear " + std::to_string(c.Clear) + " trails " + std::to_string(c.Trails) +
                             " intensity " + std::to_string(c.Intens);
    EXPECT_NEAR(Red(second[kLeft]), c.Left, 1) << what;
    // The saved picture has no square here, so the new white keeps one minus the trail's weight:
    // 255 * 0.8 = 204, 255 * 0.5 = 127.5 and 255 * 0.2 = 51. The tolerance of 1 absorbs the
    // rounding.
    EXPECT_NEAR(Red(second[kRight]), c.Right, 1) << what;
    EXPECT_EQ(Red(second[0]), 0) << what;
  }
}

TEST_F(FX3DSceneTest, AScreenWiderThanTheSharedDepthSizeIsDrawnToItsRightEdge) {
  // The renderer is restarted at the new size before the effect is loaded, since the target is
  // read back below as 1280 by 720.
  g_Renderer.Shutdown();
  Settings.Width = 1280;
  Settings.Height = 720;
  ASSERT_TRUE(g_Renderer.Init(&Settings, nullptr)) << Log();
  // At half-size 100 and depth 10 the wall overfills the view, so any column that is not white was
  // left undrawn.
  SaveScene(SceneWith({"white.png"}, {Square("Wall", 10, 100)}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
  std::unique_ptr<CFX3DScene> fx = Load();
  ASSERT_NE(fx, nullptr) << Log();
  g_Renderer.BeginScene();
  fx->Draw(&g_Renderer);
  g_Renderer.EndScene();
  const std::vector<D3DCOLOR> pixels = ReadPixels(g_Pool->GetTexture(fx->Target)->Surface, 1280, 720);
  // Row 700 of 720 lies close to the bottom, so the samples test the height as well as the right
  // edge.
  for (int x : {10, 1000, 1100, 1270}) EXPECT_EQ(pixels[700 * 1280 + x], 0xFFFFFFFFu) << "column " << x;
}
