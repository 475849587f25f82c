/*
 * Checks how the layer stack loads, shows, fades and composes effects, one call at a time. ShowFX
 * makes an entry the Current one of a layer and the entry it replaces becomes Leaving; Update then
 * moves their fades by the time since the previous update. A full fade takes 0.4 s, so the
 * expected weights follow from the times passed in. The composition test reads pixels from the
 * back buffer, while the others look at entries, layers and the log.
 */
#include "base/directory_stack.h"
#include "fx/fx.h"
#include "fx/fx_color.h"
#include "layer_fixture.h"
#include "postfx/filter.h"

using LayerManagerTest = LayerTest;

TEST_F(LayerManagerTest, LoadedEffectsGetIdsInOrderAndTheBasicFilter) {
  EXPECT_EQ(Load("fxclass=\"FXColor\""), 0);
  // A failed load returns -1 without using up an id, which is why the next effect gets 1.
  EXPECT_EQ(Load("fxclass=\"FXNothing\""), -1);
  EXPECT_EQ(Load("fxclass=\"FXColor\""), 1);
  EXPECT_NE(Log().find("ERR: Can't load FXClass FXNothing\nERR: Can't load FX fx1.xml\n"), std::string::npos) << Log();
  EXPECT_EQ(Layers.LoadFX("absent.xml"), -1);
  EXPECT_NE(Log().find("ERR: Can't load FX absent.xml\n"), std::string::npos);
  ASSERT_EQ(Layers.Entries.size(), 2u);
  EXPECT_EQ(Layers.FindFX(1)->Filter->Name, "none");
  // A loaded effect has no weight until it is shown and updated.
  EXPECT_FLOAT_EQ(Layers.FindFX(1)->Fade, 0.0f);
  EXPECT_EQ(Layers.FindFX(2), nullptr);
}

TEST_F(LayerManagerTest, ReplacingAnFXCrossFadesBothOverFourTenthsOfASecond) {
  Load("fxclass=\"FXColor\"");
  Load("fxclass=\"FXColor\"");
  TFXEntry* first = Layers.FindFX(0);
  TFXEntry* second = Layers.FindFX(1);
  Layers.ShowFX(0, 2);
  EXPECT_GE(FX(0)->Target, 0) << "showing starts the FX";
  struct Step {
    float T;
    int32_t Show; // -1: none
    float FirstFade, SecondFade;
  } steps[] = {
      // Steps of 1/8 s keep the float sums exact: each moves a fade by 0.3125.
      {0.125f, -1, 0.3125f, 0.0f}, {0.25f, -1, 0.625f, 0.0f},   {0.5f, -1, 1.0f, 0.0f},
      {0.5f, 1, 1.0f, 0.0f},       {0.625f, -1, 0.6875f, 0.3125f}, {0.875f, -1, 0.0625f, 0.9375f},
      {1.0f, -1, 0.0f, 1.0f},
  };
  // An update of 0.125 s moves a fade by 0.125 / 0.4 = 0.3125, and the result is held between 0
  // and 1. The second row at 0.5 passes no time, so the swap itself must leave both weights as
  // they were.
  for (const Step& s : steps) {
    if (s.Show >= 0) Layers.ShowFX(s.Show, 2);
    Layers.Update(s.T);
    EXPECT_FLOAT_EQ(first->Fade, s.FirstFade) << "t " << s.T;
    EXPECT_FLOAT_EQ(second->Fade, s.SecondFade) << "t " << s.T;
  }
  EXPECT_EQ(Layers.Layers[2].Current, second);
  EXPECT_EQ(Layers.Layers[2].Leaving, nullptr) << "the faded-out FX leaves the layer";
  EXPECT_EQ(FX(0)->Target, -1) << "and releases its target";
}

TEST_F(LayerManagerTest, HidingAndShowingAgainContinueTheFadeFromWhereItWas) {
  Load("fxclass=\"FXColor\"");
  TFXEntry* entry = Layers.FindFX(0);
  Layers.ShowFX(0, 3);
  Layers.Update(0.2f);
  // 0.2 s of the 0.4 s fade have passed.
  ASSERT_NEAR(entry->Fade, 0.5f, 1e-5);
  Layers.HideFX(0);
  EXPECT_FLOAT_EQ(entry->Fade, 1.0f) << "a half faded-in FX starts its fade-out from full";
  EXPECT_EQ(Layers.Layers[3].Current, nullptr);
  // Another 0.2 s take the weight from 1 down to 0.5, which leaves the effect halfway out when it
  // is shown elsewhere.
  Layers.Update(0.4f);
  EXPECT_NEAR(entry->Fade, 0.5f, 1e-5);

  Layers.ShowFX(0, 5);
  EXPECT_EQ(Layers.Layers[3].Leaving, nullptr) << "it moves to the new layer";
  EXPECT_NEAR(entry->Fade, 0.5f, 1e-5) << "and fades in from its weight";
  // 0.1 s adds 0.25 to the weight of 0.5 that the move kept.
  Layers.Update(0.5f);
  EXPECT_NEAR(entry->Fade, 0.75f, 1e-5);

  // A long step completes the fade-in, and the time set by hand next makes the restart visible.
  Layers.Update(1.0f);
  FX(0)->Time = 0.7f;
  Layers.ShowFX(0, 5);
  EXPECT_FLOAT_EQ(entry->Fade, 1.0f) << "showing the current FX again restarts it without a fade";
  EXPECT_EQ(Layers.Layers[5].Leaving, nullptr);
  EXPECT_FLOAT_EQ(FX(0)->Time, 0.0f);
}

TEST_F(LayerManagerTest, EveryLayerRunsItsEntriesWhetherEnabledOrNot) {
  Load("fxclass=\"FXColor\"");
  Layers.ShowFX(0, 1);
  Layers.ShowFX(0, 9);
  FX(0)->Disable();
  // Each of the two layers adds 0.25 s to the effect and to its filter, giving 0.5, while LastTime
  // takes the time passed in just once.
  Layers.Update(0.25f);
  EXPECT_FLOAT_EQ(FX(0)->Time, 0.5f) << "an FX in two layers runs twice";
  EXPECT_FLOAT_EQ(Layers.FindFX(0)->Filter->Time, 0.5f);
  EXPECT_FLOAT_EQ(Layers.LastTime, 0.25f);
}

TEST_F(LayerManagerTest, UnknownIdsAndLayersChangeNothing) {
  Load("fxclass=\"FXColor\"");
  Layers.ShowFX(7, 1);
  // Ten layers are numbered 0 to 9, so 10 and -1 lie just outside either end.
  Layers.ShowFX(0, 10);
  Layers.ShowFX(0, -1);
  for (const TLayer& layer : Layers.Layers) EXPECT_EQ(layer.Current, nullptr);
  Layers.HideFX(7);
  Layers.SetFXAlpha(7, 0.5f);
  Layers.SetFXVar(7, -1, 0, 0, nullptr);
  EXPECT_EQ(Layers.GetFXVars(7, -1), nullptr);
  EXPECT_EQ(Layers.GetFilterVars(7), nullptr);
  EXPECT_FALSE(Layers.SetFXFilter(7, "none"));
  EXPECT_FLOAT_EQ(FX(0)->Alpha, 1.0f);
}

TEST_F(LayerManagerTest, FiltersComeFromTheFiltersDirectory) {
  WriteFile("filters/plain.xml", "<filter filterclass=\"FilterBasic\"/>");
  WriteFile("filters/odd.xml", "<filter filterclass=\"FilterOdd\"/>");
  Load("fxclass=\"FXColor\"");
  CFilter* before = Layers.FindFX(0)->Filter;
  EXPECT_TRUE(Layers.SetFXFilter(0, "plain.xml"));
  EXPECT_NE(Layers.FindFX(0)->Filter, before);
  EXPECT_EQ(Layers.FindFX(0)->Filter->Name, "plain.xml");
  // The result is true although the class is unknown; only the log tells of the error.
  EXPECT_TRUE(Layers.SetFXFilter(0, "odd.xml")) << "an unknown class still gives a working filter";
  EXPECT_NE(Log().find("ERR: Can't load FilterClass FilterOdd\n"), std::string::npos);
  EXPECT_EQ(DirDepth(), 0);
}

TEST_F(LayerManagerTest, LayersComposeUpwardsWithAlphaFadeAndBlend) {
  Load("fxclass=\"FXColor\"");
  Load("fxclass=\"FXColor\"");
  Load("fxclass=\"FXColor\"");
  auto* red = static_cast<CFXColor*>(FX(0));
  auto* blue = static_cast<CFXColor*>(FX(1));
  auto* green = static_cast<CFXColor*>(FX(2));
  // Each effect keeps a single colour channel, so every byte of a pixel shows how much one effect
  // contributed.
  red->Green = red->Blue = 0;
  blue->Red = blue->Green = 0;
  green->Red = green->Blue = 0;
  Layers.ShowFX(0, 0);
  Layers.ShowFX(1, 4);
  Layers.SetFXBlend(1, 1); // Add
  Layers.SetFXAlpha(1, 0.5f);
  Frame(1.0f); // both faded in
  // Blue is added at half alpha, 0.5 * 255 = 127.5, which lands as 0x7F over full red.
  EXPECT_EQ(BackBufferPixel(320, 240), 0xFF007Fu);

  Layers.ShowFX(2, 4); // green fades in over blue in layer 4
  Frame(1.2f);         // both at half weight: blue leaving first, added at 0.25; then green blended at 0.5
  // Adding blue at alpha 0.5 times fade 0.5 gives about 64 over red 255. Green at 0.5 then halves
  // both, to about 128 and 32, and brings in about 127 of its own. Drawing green first would give
  // other values.
  const D3DCOLOR mixed = BackBufferPixel(10, 10);
  EXPECT_NEAR(static_cast<int>(mixed >> 16 & 0xFF), 128, 2) << std::hex << mixed;
  EXPECT_NEAR(static_cast<int>(mixed >> 8 & 0xFF), 127, 2) << std::hex << mixed;
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 32, 2) << std::hex << mixed;

  FX(2)->Disable();
  Frame(1.3f);
  EXPECT_NEAR(static_cast<int>(BackBufferPixel(10, 10) >> 8 & 0xFF), 0, 1) << "a disabled FX is not drawn";
}
