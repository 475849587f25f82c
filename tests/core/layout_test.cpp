/*
 * Checks how saved layouts turn into loaded FX, from single slider conversions up to whole XML
 * files. Most tests write a small layout and its helper files into the scratch folder, pass the
 * name to LoadLayout and then inspect the FX and filter in the layer manager, or the log when
 * loading fails. LoadLayout returns the new FX's id, or -1 when the layout file is missing. The
 * directory stack must be back at depth 0 afterwards, after failures as well, since a folder left
 * on it would affect later relative paths.
 */
#include "base/directory_stack.h"
#include "core/layout.h"
#include "fx/fx.h"
#include "fx/fx_color.h"
#include "fx/fx_image.h"
#include "layer_fixture.h"
#include "postfx/filter.h"

using LayoutTest = LayerTest;

namespace {

// Builds one saved variable. The text goes in unescaped, so it must not contain XML markup
// characters.
std::string Var(const char* value) { return std::string("<var><value>") + value + "</value></var>"; }

} // namespace

TEST(LayoutConversions, SliderPositionsBecomeEngineUnits) {
  // The expected speeds lie on the line (slider - 60) / 12, so 72 gives 1 and 0 gives -5. Alpha is
  // slider / 120 and the general slider is slider / 200.
  struct Case {
    float (*Convert)(float);
    float Slider, Expected;
  } cases[] = {
      {LayoutSpeed, 72, 1.0f},   {LayoutSpeed, 60, 0.0f},  {LayoutSpeed, 0, -5.0f},   {LayoutSpeed, 120, 5.0f},
      {LayoutAlpha, 60, 0.5f},   {LayoutAlpha, 0, 0.0f},   {LayoutAlpha, 120, 1.0f},  {LayoutSlider, 100, 0.5f},
      {LayoutSlider, 200, 1.0f}, {LayoutSlider, 0, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.Convert(c.Slider), c.Expected, 1e-5) << c.Slider;

  // A name's place in this list is its blend number, so the order matters. The mixed spelling
  // shows that case is ignored.
  const char* names[] = {"AlphaBlend", "add", "SUBTRACT", "Invert", "InvertDest",
                         "Mask",       "multiply", "InvertMultiply", "colormultiply"};
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(LayoutBlend(names[i]), i) << names[i];
  // The conversion itself reports an unknown or null name as -1. A layout with an unknown name
  // ends up with blend 0 instead, as a later test shows.
  EXPECT_EQ(LayoutBlend("Screen"), -1);
  EXPECT_EQ(LayoutBlend(nullptr), -1);
}

TEST_F(LayoutTest, SavedValuesAreAppliedToTheFXAndItsFilter) {
  WriteFile("filters/plain.xml", "<filter filterclass=\"FilterBasic\"/>");
  // Every number here is a slider position: speed 72 becomes 1, alpha 60 becomes 0.5, and the
  // colour values 100 and 200 become 0.5 and 1.
  WriteFile("Layouts/tint.xml",
            "<layer><effect fxclass=\"FXColor\"><vars><effect>"
            "<speed><value>72</value></speed><alpha><value>60</value></alpha><blend><value>multiply</value></blend>" +
                Var("100") + Var("100,0") + Var("200") + Var("50") +
                "</effect></vars></effect>"
                "<filter name=\"plain.xml\"><vars>" +
                Var("1") + "</vars></filter></layer>");
  const int32_t id = LoadLayout(Layers, "tint.xml");
  ASSERT_EQ(id, 0) << Log();
  // The cast is unchecked and is valid only because the layout asks for FXColor.
  const auto* fx = static_cast<CFXColor*>(FX(id));
  EXPECT_NEAR(fx->Speed, 1.0f, 1e-5);
  EXPECT_FLOAT_EQ(fx->Alpha, 0.5f);
  EXPECT_EQ(fx->Blend, 6);
  EXPECT_FLOAT_EQ(fx->Red, 0.5f);
  EXPECT_FLOAT_EQ(fx->Green, 0.5f) << "a decimal comma reads as a point";
  EXPECT_FLOAT_EQ(fx->Blue, 1.0f);
  EXPECT_EQ(Layers.FindFX(id)->Filter->Name, "plain.xml");
  EXPECT_EQ(DirDepth(), 0);
}

TEST_F(LayoutTest, MissingValuesAndSectionsFollowTheirRules) {
  // An element that is present but empty differs from one that is absent. An empty speed reads as
  // slider 0 and gives -5, while a missing speed leaves 1; likewise an empty alpha gives 0 and a
  // missing one leaves 1.
  struct Case {
    const char* Settings;
    float Speed, Alpha;
    int32_t Blend;
  } cases[] = {
      {"<speed/><alpha/><blend/>", -5.0f, 0.0f, 0},
      {"<blend><value>Nothing</value></blend>", 1.0f, 1.0f, 0},
      {"<speed><value>0</value></speed>", -5.0f, 1.0f, 0},
      {"", 1.0f, 1.0f, 0},
  };
  // Earlier FX stay loaded while the same file is rewritten, so the ids count up from 0 to 3.
  int32_t expectedId = 0;
  for (const Case& c : cases) {
    WriteFile("Layouts/l.xml", std::string("<layer><effect fxclass=\"FXColor\"><vars><effect>") + c.Settings +
                                   "</effect></vars></effect></layer>");
    const int32_t id = LoadLayout(Layers, "l.xml");
    ASSERT_EQ(id, expectedId++) << c.Settings;
    EXPECT_FLOAT_EQ(FX(id)->Speed, c.Speed) << c.Settings;
    EXPECT_FLOAT_EQ(FX(id)->Alpha, c.Alpha) << c.Settings;
    EXPECT_EQ(FX(id)->Blend, c.Blend) << c.Settings;
    EXPECT_EQ(Layers.FindFX(id)->Filter->Name, "none") << "without a filter element the basic filter stays";
  }
  EXPECT_EQ(LoadLayout(Layers, "missing.xml"), -1);
  // The log names the file with a backslash, whatever separator the platform uses.
  EXPECT_NE(Log().find("ERR: Can't load FX Layouts\\missing.xml\n"), std::string::npos) << Log();
  EXPECT_EQ(DirDepth(), 0);
}

TEST_F(LayoutTest, ObjectVariablesMatchByPositionSkippingEditBoxes) {
  // The list gives the FX two images, so that object 1 exists. This test writes neither picture,
  // and the load must still succeed.
  WriteFile("effects/two.nil", "a.png\nb.png\n");
  WriteFile("Layouts/pics.xml",
            "<layer><effect fxclass=\"FXImage\"><fxfile>two.nil</fxfile><vars><objvars>"
            "<objvar scope=\"0\" obj=\"1\">" +
                Var("2") + Var("40") + Var("1") + Var("1") + Var("1") + Var("1") +
                "</objvar>"
                "<objvar>" +
                Var("1") + "</objvar>"
                "<objvar scope=\"3\" obj=\"0\">" +
                Var("1") + "</objvar>"
                "</objvars></vars></effect></layer>");
  const int32_t id = LoadLayout(Layers, "pics.xml");
  ASSERT_EQ(id, 0) << Log();
  const auto* fx = static_cast<CFXImage*>(FX(id));
  // The first value, 2, belongs to the stretch mode of image 1. The second, 40, must not reach
  // PosIniX.
  EXPECT_EQ(fx->Images[1].StretchMode, 2);
  EXPECT_FLOAT_EQ(fx->Images[1].PosIniX, 0.0f) << "EDIT_BOX values are not read from layouts";
  EXPECT_EQ(fx->Images[0].StretchMode, 1) << "scope and object default to 0";
}

// A file that is not there is named as given and with where it was looked for; a filter class that does not load
// is named with its filter file and the layout that draws through it.
TEST_F(LayoutTest, LoadFailuresSayWhichFileAndWhereItWasLookedFor) {
  // The messages contain full paths, so the expected text is built from the working directory in
  // force before any load.
  const std::string root = std::filesystem::current_path().string();
  // FilterGlo is not a loadable class, so the layout and the filter file are both found and the
  // failure comes from the class name alone.
  WriteFile("filters/glow.xml", "<filter filterclass=\"FilterGlo\"/>");
  WriteFile("Layouts/glowing.xml", "<layer><effect fxclass=\"FXColor\"/><filter name=\"glow.xml\"/></layer>");
  WriteFile("Layouts/picture.xml",
            "<layer><effect fxclass=\"FXImage\"><fxdir>pictures</fxdir><fxfile>glass.png</fxfile></effect></layer>");
  // The picture's folder exists and only glass.png is absent, so the message has to name the file
  // inside that folder.
  std::filesystem::create_directories("effects/pictures");
  struct Case {
    const char* Layout;
    std::string Expected;
  } cases[] = {
      {"absent.xml", "ERR: Can't open file Layouts\\absent.xml\n  looked for " + root + "/Layouts/absent.xml\n"},
      {"glowing.xml",
       "ERR: Can't load FilterClass FilterGlo\n  in filters\\glow.xml, the filter of layout Layouts\\glowing.xml\n"},
      {"picture.xml", "ERR: Can't open file glass.png\n  looked for " + root + "/effects/pictures/glass.png\n"},
  };
  for (const Case& c : cases) {
    LoadLayout(Layers, c.Layout);
    // Each expected text spans two log lines, so the place searched must directly follow the error
    // it explains.
    EXPECT_NE(Log().find(c.Expected), std::string::npos) << c.Layout << "\n" << Log();
  }
  EXPECT_EQ(DirDepth(), 0);
}
