#include "plugin_fixture.h"
#include "postfx/filter_freeframe.h"

namespace {

struct TFreeframeTestState {
  int Initialised;
  int Instances;
  int InitialiseCalls;
};

class FilterFreeframeTest : public PluginTest {
 protected:
  std::unique_ptr<CFilter> Invert(int width = kWidth, int height = kHeight) {
    InstallPlugin("ff_invert.so");
    return Filter("<filter filterclass=\"FilterFreeframe\"><plugin>ff_invert.dll</plugin><width>" +
                  std::to_string(width) + "</width><height>" + std::to_string(height) + "</height></filter>");
  }
};

} // namespace

// The frame goes through the plug-in and back at the layer's own size: every pixel inverted, except the first,
// where the plug-in writes how many frames this instance has processed.
TEST_F(FilterFreeframeTest, ThePluginProcessesEachFrameAndKeepsItsStateBetweenFrames) {
  auto filter = Invert();
  ASSERT_EQ(typeid(*filter), typeid(CFilterFreeframe)) << Log();
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  std::vector<D3DCOLOR> screen;
  for (int frame = 0; frame < 3; ++frame) screen = DrawLayer(filter.get(), layer, 0xFF00FF00);
  ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
  EXPECT_EQ(screen[0], 0xFF000003u) << "three frames processed by this instance";
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      wrong += (x || y) && screen[y * kWidth + x] != (Pattern(x, y) ^ 0x00FFFFFF);
  EXPECT_EQ(wrong, 0);

  auto fresh = Invert();
  EXPECT_EQ(DrawLayer(fresh.get(), layer, 0xFF00FF00)[0], 0xFF000001u) << "a new instance starts afresh";
  EXPECT_EQ(NewLog(), "");
}

// The processed frame goes up into the filter's own texture however the other layers bind theirs: a layer drawn
// after the plug-in's leaves its texture bound on the unit the next upload must not write through.
TEST_F(FilterFreeframeTest, AnotherTexturedLayerNeitherFreezesThePluginsFrameNorTakesIt) {
  auto filter = Invert();
  auto basic = Filter("<filter filterclass=\"FilterBasic\"/>");
  ASSERT_EQ(typeid(*filter), typeid(CFilterFreeframe)) << Log();
  const auto other = [](int x, int y) { return Pattern(y, x) ^ 0x00336699u; };
  const int32_t pluginLayer = MakeLayer(kWidth, kHeight, Pattern);
  const int32_t otherLayer = MakeLayer(kWidth, kHeight, other);
  for (int frame = 1; frame <= 5; ++frame) {
    const std::vector<D3DCOLOR> processed = DrawLayer(filter.get(), pluginLayer, 0xFF000000);
    const std::vector<D3DCOLOR> plain = DrawLayer(basic.get(), otherLayer, 0xFF000000);
    ASSERT_EQ(processed.size(), size_t(kWidth * kHeight));
    ASSERT_EQ(plain.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(processed[0], 0xFF000000u | uint32_t(frame)) << "frame " << frame << " is this frame's processing";
    int wrongProcessed = 0, wrongPlain = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        wrongProcessed += (x || y) && processed[y * kWidth + x] != (Pattern(x, y) ^ 0x00FFFFFF);
        wrongPlain += plain[y * kWidth + x] != other(x, y);
      }
    EXPECT_EQ(wrongProcessed, 0) << "frame " << frame;
    EXPECT_EQ(wrongPlain, 0) << "frame " << frame << ": the other layer keeps its own picture";
  }
  EXPECT_EQ(NewLog(), "");
}

// "Invert" below 0.5 lets the frame through: the value reaches the plug-in in its setParameter record.
TEST_F(FilterFreeframeTest, ParametersAreSlidersStartingAtThePluginsDefaults) {
  auto filter = Invert();
  ASSERT_EQ(typeid(*filter), typeid(CFilterFreeframe)) << Log();
  const TVar* vars = filter->GetVars();
  EXPECT_STREQ(vars[0].Name, "Invert");
  EXPECT_EQ(vars[0].Class, VAR_SLIDER);
  EXPECT_EQ(vars[1].Class, VAR_END);
  ASSERT_NE(filter->GetVar(0), nullptr);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(filter->GetVar(0)), 1.0f);
  const float off = 0.25f;
  filter->SetVar(0, &off);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(filter->GetVar(0)), 0.25f);
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  const std::vector<D3DCOLOR> screen = DrawLayer(filter.get(), layer, 0xFF00FF00);
  ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
  EXPECT_EQ(screen[kWidth * 100 + 200], Pattern(200, 100));
}

// The layer alpha alone decides the opacity, whatever alpha the plug-in leaves in its frame.
TEST_F(FilterFreeframeTest, TheFrameIsDrawnWithTheLayerAlpha) {
  auto filter = Invert();
  const int32_t layer = MakeLayer(kWidth, kHeight, [](int, int) { return 0x00FFFFFFu; }); // white, alpha 0
  const std::vector<D3DCOLOR> screen = DrawLayer(filter.get(), layer, 0xFFFFFFFF, BLEND_ALPHA, 0.5f);
  ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
  // Inverted to black, half over white.
  EXPECT_NEAR(int(screen[kWidth * 240 + 320] & 0xFF), 128, 1);
}

// A frame smaller than the layer: the layer is scaled down on the GPU, processed and drawn over the whole screen.
TEST_F(FilterFreeframeTest, ALayerOfAnotherSizeIsScaledToTheFrame) {
  auto filter = Invert(256, 256);
  ASSERT_EQ(typeid(*filter), typeid(CFilterFreeframe)) << Log();
  const int32_t layer = MakeLayer(kWidth, kHeight, [](int x, int) { return x < kWidth / 2 ? 0xFFFF0000u : 0xFF00FF00u; });
  const std::vector<D3DCOLOR> screen = DrawLayer(filter.get(), layer, 0xFF000000);
  ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
  EXPECT_EQ(screen[kWidth * 240 + 100], 0xFF00FFFFu) << "red inverted";
  EXPECT_EQ(screen[kWidth * 240 + 540], 0xFFFF00FFu) << "green inverted";
}

// A 64-bit plug-in of the later form: 20 parameters, values in an FFMixed, a name of 16 characters and no NUL.
TEST_F(FilterFreeframeTest, EveryParameterBecomesASliderWithItsNameCut) {
  InstallPlugin("ff_params.so");
  auto filter = Filter("<filter filterclass=\"FilterFreeframe\"><plugin>ff_params.dll</plugin></filter>");
  ASSERT_EQ(typeid(*filter), typeid(CFilterFreeframe)) << Log();
  const TVar* vars = filter->GetVars();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(vars[i].Class, VAR_SLIDER);
    EXPECT_EQ(vars[i].Index, i);
    EXPECT_EQ(vars[i].Flag, 1);
    EXPECT_EQ(vars[i].NumOptions, 0);
    EXPECT_STREQ(vars[i].Name, i == 3 ? "ABCDEFGHIJKLMNO" : ("Param " + std::to_string(i)).c_str());
    ASSERT_NE(filter->GetVar(i), nullptr);
    EXPECT_FLOAT_EQ(*static_cast<const float*>(filter->GetVar(i)), i / 20.0f) << "the plug-in's default";
  }
  EXPECT_EQ(vars[20].Class, VAR_END);
  const float value = 0.75f;
  filter->SetVar(2, &value);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(filter->GetVar(2)), 0.75f);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(filter->GetVar(1)), 0.05f);
  filter->SetVar(20, &value);
  EXPECT_EQ(filter->GetVar(20), nullptr);
  EXPECT_EQ(filter->GetVar(-1), nullptr);
}

// Two layers with one plug-in: one library, initialised once, two instances; de-initialised after the last.
TEST_F(FilterFreeframeTest, EndingTheFiltersEndsTheirInstancesAndThenThePlugin) {
  InstallPlugin("ff_invert.so");
  auto state = PluginSymbol<const TFreeframeTestState*()>("ff_invert.so", "ffTestState");
  ASSERT_NE(state, nullptr);
  auto first = Invert();
  auto second = Invert();
  ASSERT_EQ(typeid(*first), typeid(CFilterFreeframe)) << Log();
  ASSERT_EQ(typeid(*second), typeid(CFilterFreeframe)) << Log();
  EXPECT_EQ(state()->InitialiseCalls, 1);
  EXPECT_EQ(state()->Initialised, 1);
  EXPECT_EQ(state()->Instances, 2);
  first.reset();
  EXPECT_EQ(state()->Initialised, 1) << "the second layer still uses the plug-in";
  EXPECT_EQ(state()->Instances, 1);
  second.reset();
  EXPECT_EQ(state()->Initialised, 0);
  EXPECT_EQ(state()->Instances, 0);
}

TEST_F(FilterFreeframeTest, APluginThatCannotInstantiateIsDeinitialised) {
  InstallPlugin("ff_no_instance.so");
  auto state = PluginSymbol<const TFreeframeTestState*()>("ff_no_instance.so", "ffTestState");
  ASSERT_NE(state, nullptr);
  auto filter = Filter("<filter filterclass=\"FilterFreeframe\"><plugin>ff_no_instance.dll</plugin></filter>");
  EXPECT_EQ(typeid(*filter), typeid(CFilter));
  EXPECT_EQ(state()->Initialised, 0);
}
