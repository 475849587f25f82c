/*
 * Checks what the effects share: defaults, parameters, time, stored commands, the start and stop
 * of the target, and the way from a class key or definition file to an object. A colour effect
 * stands in for the base class, built from XML text and initialised but not started. The loading
 * tests write their files below Root and compare the log and the working directory as well.
 */
#include <memory>

#include "base/directory_stack.h"
#include "base/xml_document.h"
#include "fx/fx_3dscene.h"
#include "fx/fx_color.h"
#include "fx/fx_factory.h"
#include "fx/fx_image.h"
#include "fx/fx_screen.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render_fixture.h"

using FXTest = RenderTest;

namespace {

// An initialised colour FX with the commands of the given <commands> XML.
std::unique_ptr<CFX> ColorFX(const char* commands = "") {
  // Only Init has run on the returned effect. A test that needs a target must call Start itself.
  XmlDocument doc;
  doc.ParseText((std::string("<effect fxclass=\"FXColor\">") + commands + "</effect>").c_str());
  std::unique_ptr<CFX> fx(new CFXColor());
  fx->Init(doc.RootElement());
  return fx;
}

// The inner command element holds the keyword, and the time is text, so either decimal separator
// can be tried.
std::string Command(const char* keyword, const char* time, const char* arg) {
  return std::string("<command><command>") + keyword + "</command><time>" + time + "</time><arg>" + arg +
         "</arg></command>";
}

} // namespace

TEST_F(FXTest, InitSetsTheBaseDefaults) {
  std::unique_ptr<CFX> fx = ColorFX();
  EXPECT_TRUE(fx->Initialised);
  EXPECT_TRUE(fx->Enabled);
  EXPECT_FLOAT_EQ(fx->Speed, 1.0f);
  EXPECT_FLOAT_EQ(fx->Alpha, 1.0f);
  EXPECT_FLOAT_EQ(fx->TimeMax, 1.0f);
  EXPECT_EQ(fx->Target, -1);
  EXPECT_EQ(fx->TargetFormat, D3DFMT_A8R8G8B8);
  EXPECT_EQ(fx->TargetWidth, 640);
  EXPECT_EQ(fx->TargetHeight, 480);
}

// Each row starts with time 0.5, speed 1 and alpha 1, so its last three numbers show what the kind
// changed and what it left alone. Time is held between 0 and TimeMax, which is 1: 5 becomes 1 and
// -1 becomes 0. A forbidden negative speed loses its sign, and the unknown kind 42 does nothing.
TEST_F(FXTest, SetParamByKind) {
  struct Case {
    int32_t Kind;
    float Value;
    bool AllowNegativeSpeed;
    float Speed, Time, Alpha;
  } cases[] = {
      {FXPARAM_SPEED, -2.0f, true, -2.0f, 0.5f, 1.0f}, {FXPARAM_SPEED, -2.0f, false, 2.0f, 0.5f, 1.0f},
      {FXPARAM_TIME, 5.0f, true, 1.0f, 1.0f, 1.0f},    {FXPARAM_TIME, -1.0f, true, 1.0f, 0.0f, 1.0f},
      {FXPARAM_TIME, 0.25f, true, 1.0f, 0.25f, 1.0f},  {FXPARAM_ALPHA, 0.3f, true, 1.0f, 0.5f, 0.3f},
      {FXPARAM_RESET_TIME, 0, true, 1.0f, 0.0f, 1.0f}, {42, 7.0f, true, 1.0f, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CFX> fx = ColorFX();
    fx->Time = 0.5f;
    fx->AllowNegativeSpeed = c.AllowNegativeSpeed;
    fx->SetParam(c.Kind, &c.Value);
    EXPECT_FLOAT_EQ(fx->Speed, c.Speed) << "kind " << c.Kind << " value " << c.Value;
    EXPECT_FLOAT_EQ(fx->Time, c.Time) << "kind " << c.Kind << " value " << c.Value;
    EXPECT_FLOAT_EQ(fx->Alpha, c.Alpha) << "kind " << c.Kind << " value " << c.Value;
  }
  std::unique_ptr<CFX> fx = ColorFX();
  // The blend mode is read as an int32_t, so it can't share the float rows above.
  int32_t blend = 6;
  fx->SetParam(FXPARAM_BLEND, &blend);
  EXPECT_EQ(fx->Blend, 6);
}

TEST_F(FXTest, ResizeBeforeStartOnlyStoresTheSizeForTheNextStart) {
  std::unique_ptr<CFX> fx = ColorFX();
  const int32_t size[2] = {128, 64};
  fx->SetParam(FXPARAM_RESIZE, size);
  EXPECT_EQ(fx->Target, -1) << "nothing was started, so nothing is made";
  fx->Time = 0.75f;
  fx->Start();
  // Start makes the target in the stored size and sets the time back to 0.
  ASSERT_GE(fx->Target, 0);
  EXPECT_EQ(g_Pool->GetTexture(fx->Target)->Width, 128);
  EXPECT_FLOAT_EQ(fx->Time, 0.0f);

  const int32_t bigger[2] = {256, 32};
  fx->Time = 0.5f;
  // The handle is kept to show that the pool no longer knows the old texture after the resize.
  int32_t first = fx->Target;
  fx->SetParam(FXPARAM_RESIZE, bigger);
  EXPECT_NE(fx->Target, first) << "a started FX gets a new target at once";
  EXPECT_EQ(g_Pool->GetTexture(first), nullptr) << "and the old one is released";
  EXPECT_EQ(g_Pool->GetTexture(fx->Target)->Width, 256);
  EXPECT_FLOAT_EQ(fx->Time, 0.5f) << "resizing leaves the time alone";

  // An effect that is not resizable ignores the request and keeps 256.
  fx->Resizable = false;
  fx->SetParam(FXPARAM_RESIZE, size);
  EXPECT_EQ(fx->TargetWidth, 256);
  fx->Stop();
  EXPECT_EQ(fx->Target, -1);
}

TEST_F(FXTest, RunScalesTimeBySpeedAndEnableRestartsOnlyADisabledFX) {
  std::unique_ptr<CFX> fx = ColorFX();
  fx->Speed = 2;
  fx->Run(0.5f);
  EXPECT_FLOAT_EQ(fx->Time, 1.0f);
  // DeltaTime is the scaled step, 0.5 * 2, not the seconds passed in.
  EXPECT_FLOAT_EQ(fx->DeltaTime, 1.0f);
  EXPECT_FLOAT_EQ(fx->PrevTime, 0.0f);

  // Enable and Disable return whether the effect was enabled before the call, hence false after
  // the Disable below.
  EXPECT_TRUE(fx->Enable());
  EXPECT_FLOAT_EQ(fx->Time, 1.0f) << "enabling an enabled FX keeps its time";
  EXPECT_TRUE(fx->Disable());
  EXPECT_FALSE(fx->Enable());
  EXPECT_FLOAT_EQ(fx->Time, 0.0f) << "enabling a disabled FX restarts it";
  const bool off = false;
  fx->SetParam(FXPARAM_ENABLE, &off);
  EXPECT_FALSE(fx->Enabled);
}

TEST_F(FXTest, CommandsAreReadInDocumentOrderWithTheirDefaults) {
  std::unique_ptr<CFX> fx = ColorFX(
      "<commands>"
      "<command><name>first</name><command>SetTime</command><time>1,5</time><arg>2</arg><arg/><arg>x</arg></command>"
      "<command><name>second</name></command>"
      "<command><command>SetNextImage</command><time>3</time></command>"
      "</commands>");
  ASSERT_EQ(fx->Commands.size(), 3u);
  EXPECT_EQ(fx->Commands[0].Name, "first");
  EXPECT_FLOAT_EQ(fx->Commands[0].Time, 1.5f);
  // The empty arg element stays as an empty string, so the later arguments keep their positions.
  EXPECT_EQ(fx->Commands[0].Args, (std::vector<std::string>{"2", "", "x"}));
  EXPECT_EQ(fx->Commands[1].Keyword, "Unknown");
  // Time -1 marks a command that has no time of its own.
  EXPECT_FLOAT_EQ(fx->Commands[1].Time, -1.0f);
  EXPECT_EQ(fx->Commands[2].Name, "Unnamed");
  EXPECT_EQ(fx->Commands[2].Keyword, "SetNextImage");
  EXPECT_TRUE(fx->Commands[2].Args.empty());
  fx->End();
  EXPECT_TRUE(fx->Commands.empty());
}

TEST_F(FXTest, SetTimeReadsEitherDecimalSeparatorAndNeedsAnArgument) {
  std::unique_ptr<CFX> fx = ColorFX();
  // One effect serves all rows, so the 0.75 set by the second must survive the rest: no argument,
  // an empty one, an unknown keyword, and one that merely begins like SetTime.
  struct Case {
    const char* Keyword;
    std::vector<std::string> Args;
    float Time;
  } cases[] = {
      {"settime", {"2,5"}, 2.5f}, {"SETTIME", {"0.75"}, 0.75f}, {"SetTime", {}, 0.75f},
      {"SetTime", {""}, 0.75f},   {"Unknown", {"9"}, 0.75f},    {"SetTimes", {"9"}, 0.75f},
  };
  for (const Case& c : cases) {
    TCommand command;
    command.Keyword = c.Keyword;
    command.Args = c.Args;
    fx->Command(&command);
    EXPECT_FLOAT_EQ(fx->Time, c.Time) << c.Keyword;
  }
}

TEST_F(FXTest, StoredCommandsRunWhenTheLocalTimePassesThem) {
  // The command at 0.8 stands before the one at 0, so the time decides what runs and not the place
  // in the document. Run has to come before RunDueCommands, as it sets the span of time that is
  // examined.
  std::unique_ptr<CFX> fx =
      ColorFX(("<commands>" + Command("SetTime", "0,8", "0,1") + Command("SetTime", "0", "0.05") +
               "<command><command>SetTime</command><arg>0.5</arg></command></commands>")
                  .c_str());
  fx->Run(0.25f); // passes 0: the command at 0 runs, the one without a time never does
  fx->RunDueCommands();
  EXPECT_FLOAT_EQ(fx->Time, 0.05f);
  fx->Run(0.5f); // 0.05 to 0.55
  fx->RunDueCommands();
  EXPECT_FLOAT_EQ(fx->Time, 0.55f);
  fx->Run(0.5f); // 0.55 to 1.05 passes 0.8, which loops back
  fx->RunDueCommands();
  EXPECT_FLOAT_EQ(fx->Time, 0.1f);
  fx->Run(0.0f);
  fx->RunDueCommands();
  EXPECT_FLOAT_EQ(fx->Time, 0.1f) << "a standing FX runs nothing";
}

TEST_F(FXTest, FactoryKeysIgnoreCaseAndCreateWithoutLogging) {
  struct Case {
    const char* Key;
    const char* Type; // null: no object
  } cases[] = {
      {"FXColor", "color"},     {"fxcolor", "color"},   {"FXIMAGE", "image"},   {"FX3DScene", "scene"},
      {"fxescena3d", "scene"}, {"FXScreen", "screen"}, {"fxscreen", "screen"}, {"FXNothing", nullptr},
  };
  for (const Case& c : cases) {
    size_t logBefore = Log().size();
    std::unique_ptr<CFX> fx(CreateFX(c.Key));
    // No key in the list leads to any further class, so an object that is none of the three tested
    // types is taken as an image; null gives an empty string.
    const std::string type = !fx                                   ? ""
                             : dynamic_cast<CFXColor*>(fx.get())   ? "color"
                             : dynamic_cast<CFXScreen*>(fx.get())  ? "screen"
                             : dynamic_cast<CFX3DScene*>(fx.get()) ? "scene"
                                                                   : "image";
    EXPECT_EQ(type, c.Type ? c.Type : "") << c.Key;
    EXPECT_TRUE(!fx || !fx->Initialised) << "the factory does not initialise";
    EXPECT_EQ(Log().substr(logBefore), "") << c.Key;
  }
}

TEST_F(FXTest, DefinitionFilesLoadBelowEffectsAndPopEveryDirectory) {
  WriteFile("effects/pics/show.nil", "a.png\r\n\r\nb.png\n");
  // A decoy: if fxdir were not entered, this list would be found instead of the one in
  // effects/pics.
  WriteFile("effects/show.nil", "wrong.png\n");
  // A null Message leaves the log unchecked, as the pictures of that case don't exist; an empty
  // one demands that nothing is logged. A root that is not a layer fails without a line.
  struct Case {
    const char* Xml;
    bool Loads;
    const char* Message;
  } cases[] = {
      {"<layer><effect fxclass=\"FXImage\"><fxdir>pics</fxdir><fxfile>show.nil</fxfile></effect></layer>", true,
       nullptr},
      {"<layer><effect fxclass=\"fxcolor\"/></layer>", true, ""},
      {"<layer><effect><fxdir>pics</fxdir></effect></layer>", false, "ERR: FX instance fx.xml is corrupted\n"},
      {"<layer/>", false, "ERR: FX instance fx.xml is corrupted\n"},
      {"<layer><effect fxclass=\"FXWobble\"/></layer>", false, "ERR: Can't load FXClass FXWobble\n"},
      {"<layer><effect fxclass=\"FXImage\"><fxdir>pics</fxdir></effect></layer>", false,
       "ERR: No images found for an FXImage\nERR: Can't load FXClass FXImage\n"},
      {"<effect fxclass=\"FXColor\"/>", false, ""},
      {"<layer><effect fxclass=\"FXColor\">", false,
       "ERR: Can't parse FX definition file fx.xml: line 1: mismatched element (effect)\n"},
  };
  const std::filesystem::path before = std::filesystem::current_path();
  for (const Case& c : cases) {
    WriteFile("fx.xml", c.Xml);
    size_t logBefore = Log().size();
    std::unique_ptr<CFX> fx(LoadFXDefinition("fx.xml"));
    EXPECT_EQ(fx != nullptr, c.Loads) << c.Xml;
    if (c.Message) {
      EXPECT_EQ(Log().substr(logBefore), c.Message) << c.Xml;
    }
    // Loading moves through directories, so failed loads too must leave the stack empty and the
    // working directory as it was; otherwise the next relative path would go wrong.
    EXPECT_EQ(DirDepth(), 0) << c.Xml;
    EXPECT_EQ(std::filesystem::current_path(), before) << c.Xml;
  }
  // Loaded once more, because the loop only checks that an object comes back and not which list it
  // read.
  WriteFile("fx.xml", cases[0].Xml);
  std::unique_ptr<CFX> fx(LoadFXDefinition("fx.xml"));
  auto* image = dynamic_cast<CFXImage*>(fx.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ImageNames, (std::vector<std::string>{"a.png", "b.png"})) << "the list in effects/pics was read";
}
