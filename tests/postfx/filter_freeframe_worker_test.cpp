// FreeFrame plug-ins in worker processes: the same frames as in the player's process, and a plug-in that crashes,
// hangs or answers garbage costs its filter only.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "base/directory_stack.h"
#include "plugin_fixture.h"
#include "platform/system/engine_data.h"
#include "postfx/filter_freeframe.h"

namespace {

class FreeframeWorkerTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    g_FreeframeHosting.InProcess = false;
  }

  // The installed plug-in file as a FreeFrame filter with frames of width x height.
  std::unique_ptr<CFilter> Freeframe(const std::string& file, int width = 64, int height = 48) {
    InstallPlugin(file + ".so");
    return Filter("<filter filterclass=\"FilterFreeframe\"><plugin>" + file + ".dll</plugin><width>" +
                  std::to_string(width) + "</width><height>" + std::to_string(height) + "</height></filter>");
  }

  // frames draws of layer through filter; the screen of each.
  std::vector<std::vector<D3DCOLOR>> Draws(CFilter* filter, int32_t layer, int frames) {
    std::vector<std::vector<D3DCOLOR>> screens;
    for (int frame = 0; frame < frames; ++frame) screens.push_back(DrawLayer(filter, layer, 0xFF000000));
    return screens;
  }

  bool IsFreeframe(const std::unique_ptr<CFilter>& filter) { return typeid(*filter) == typeid(CFilterFreeframe); }
};

// Pixel (x, y) of a screen.
D3DCOLOR At(const std::vector<D3DCOLOR>& screen, int x, int y) { return screen[y * 640 + x]; } // the fixture's width

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

} // namespace

// Our own plug-ins give the same screens, byte for byte, in a worker as in the player: at the layer's size, scaled,
// with parameters set, with state kept between frames (the frame count in the first pixel).
TEST_F(FreeframeWorkerTest, FramesAreTheSameBytesAsInThePlayersProcess) {
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  const struct {
    const char* Plugin;
    int Width, Height;
    float Parameter0;
  } cases[] = {{"ff_invert", kWidth, kHeight, 1.0f}, {"ff_invert", 100, 60, 1.0f}, {"ff_invert", 64, 48, 0.25f},
               {"ff_params", 64, 48, 0.75f}, {"ff_shared_count", 64, 48, 1.0f}};
  for (const auto& c : cases) {
    std::vector<std::vector<D3DCOLOR>> screens[2];
    for (bool inProcess : {true, false}) {
      g_FreeframeHosting.InProcess = inProcess;
      auto filter = Freeframe(c.Plugin, c.Width, c.Height);
      ASSERT_TRUE(IsFreeframe(filter)) << c.Plugin << Log();
      filter->SetVar(0, &c.Parameter0);
      ASSERT_NE(filter->GetVar(0), nullptr);
      EXPECT_FLOAT_EQ(*static_cast<const float*>(filter->GetVar(0)), c.Parameter0);
      screens[inProcess] = Draws(filter.get(), layer, 3);
    }
    EXPECT_TRUE(screens[0] == screens[1]) << c.Plugin << " " << c.Width << "x" << c.Height;
  }
  EXPECT_EQ(NewLog(), "");
}

// A plug-in that keeps its frame count in one variable for all its instances: in the player's process the second
// instance counts on from the first; in workers each instance has its own copy of the plug-in.
TEST_F(FreeframeWorkerTest, EachInstanceHasAPluginOfItsOwn) {
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  for (bool inProcess : {true, false}) {
    g_FreeframeHosting.InProcess = inProcess;
    auto first = Freeframe("ff_shared_count", kWidth, kHeight);
    auto second = Freeframe("ff_shared_count", kWidth, kHeight);
    ASSERT_TRUE(IsFreeframe(first) && IsFreeframe(second)) << Log();
    Draws(first.get(), layer, 2);
    EXPECT_EQ(At(DrawLayer(second.get(), layer, 0xFF000000), 0, 0), inProcess ? 0xFF000003u : 0xFF000001u)
        << (inProcess ? "in process" : "in workers");
  }
}

// Three frames inverted, the third call fails the plug-in, and from then on the layer is drawn as the plain
// filter draws it; one ERR line says which plug-in, which function and what happened. Another plug-in's filter
// goes on, and a new instance of the same library starts afresh in a new worker.
TEST_F(FreeframeWorkerTest, APluginThatFailsCostsOnlyItsFilter) {
  g_FreeframeHosting.TimeLimit = 0.3;
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  const struct {
    const char* Plugin;
    const char* Line;
  } cases[] = {
      {"ff_crash", "ERR: CFilterFreeframe plugin ff_crash.dll crashed with SIGSEGV in processFrame: the layer is "
                   "drawn with the plain filter\n"},
      {"ff_hang", "ERR: CFilterFreeframe plugin ff_hang.dll gave no answer within 0.3 s in processFrame: the layer "
                  "is drawn with the plain filter\n"},
      {"ff_garbage", "ERR: CFilterFreeframe plugin ff_garbage.dll answered garbage in processFrame: the layer is "
                     "drawn with the plain filter\n"},
  };
  for (const auto& c : cases) {
    const size_t before = Log().size();
    auto other = Freeframe("ff_invert", kWidth, kHeight);
    auto faulty = Freeframe(c.Plugin, kWidth, kHeight);
    ASSERT_TRUE(IsFreeframe(other) && IsFreeframe(faulty)) << Log();
    const auto screens = Draws(faulty.get(), layer, 5);
    EXPECT_EQ(At(screens[1], 0, 0), 0xFF000002u) << c.Plugin;
    EXPECT_EQ(At(screens[1], 320, 240), Pattern(320, 240) ^ 0x00FFFFFF) << c.Plugin;
    for (int frame = 2; frame < 5; ++frame) {
      EXPECT_EQ(At(screens[frame], 0, 0), Pattern(0, 0)) << c.Plugin << " frame " << frame;
      EXPECT_EQ(At(screens[frame], 320, 240), Pattern(320, 240)) << c.Plugin << " frame " << frame;
    }
    EXPECT_EQ(Log().substr(before), c.Line);
    EXPECT_EQ(faulty->GetVar(0), nullptr) << "no plug-in to ask";

    const auto others = Draws(other.get(), layer, 2);
    EXPECT_EQ(At(others[1], 0, 0), 0xFF000002u) << "the other plug-in goes on";
    auto fresh = Freeframe(c.Plugin, kWidth, kHeight);
    ASSERT_TRUE(IsFreeframe(fresh)) << Log();
    EXPECT_EQ(At(DrawLayer(fresh.get(), layer, 0xFF000000), 0, 0), 0xFF000001u) << c.Plugin;
    faulty.reset();
    EXPECT_EQ(Count(Log().substr(before), "ERR: "), 1u) << Log().substr(before);
  }
}

// FF_FAIL from processFrame (after the plug-in had already inverted the frame in place): the frame is shown as
// the layer has it, and one warning says so, however many frames fail. In the player's process too.
TEST_F(FreeframeWorkerTest, AFrameThePluginFailsIsShownUnprocessed) {
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  for (bool inProcess : {false, true}) {
    g_FreeframeHosting.InProcess = inProcess;
    const size_t before = Log().size();
    auto filter = Freeframe("ff_process_fails", kWidth, kHeight);
    ASSERT_TRUE(IsFreeframe(filter)) << Log();
    const auto screens = Draws(filter.get(), layer, 5);
    EXPECT_EQ(At(screens[1], 320, 240), Pattern(320, 240) ^ 0x00FFFFFF);
    for (int frame = 2; frame < 5; ++frame) EXPECT_EQ(At(screens[frame], 320, 240), Pattern(320, 240));
    EXPECT_EQ(Log().substr(before), "WAR: CFilterFreeframe plugin ff_process_fails.dll failed processFrame "
                                    "(FF_FAIL): its frames are shown unprocessed\n");
    EXPECT_NE(filter->GetVar(0), nullptr) << "the plug-in still answers";
  }
}

// What a plug-in reports and what a definition asks is bounded, with a line, in the player's process and in
// workers: a mixer of two inputs is refused, a parameter count past the bound is cut to it (0x7FFFFFFF once
// made the player build two billion sliders), a frame side past the bound is refused.
TEST_F(FreeframeWorkerTest, CountsAreBoundedWithALine) {
  const struct {
    const char* Plugin;
    int Width;
    int Sliders; // -1: refused
    std::string Line;
  } cases[] = {
      {"ff_mixer", 64, -1,
       "ERR: CFilterFreeframe refuses plugin ff_mixer.dll: it mixes 2 inputs, and only one-input effects are "
       "hosted\nERR: Can't load FilterClass FilterFreeframe\n"},
      {"ff_256_parameters", 64, 256, ""},
      {"ff_257_parameters", 64, 256,
       "WAR: CFilterFreeframe plugin ff_257_parameters.dll reports 257 parameters: the first 256 are its sliders\n"},
      {"ff_huge_parameters", 64, 256,
       "WAR: CFilterFreeframe plugin ff_huge_parameters.dll reports 2147483647 parameters: the first 256 are its "
       "sliders\n"},
      {"ff_invert", CFilterFreeframe::kMaxFrameSide, 1, ""},
      {"ff_invert", CFilterFreeframe::kMaxFrameSide + 1, -1,
       "ERR: CFilterFreeframe can't make a 4097x1 frame for plugin ff_invert.dll: frames are at most 4096x4096\n"
       "ERR: Can't load FilterClass FilterFreeframe\n"},
  };
  for (bool inProcess : {false, true}) {
    g_FreeframeHosting.InProcess = inProcess;
    for (const auto& c : cases) {
      const size_t before = Log().size();
      auto filter = Freeframe(c.Plugin, c.Width, 1);
      EXPECT_EQ(Log().substr(before), c.Line) << c.Plugin << (inProcess ? " in process" : " in a worker");
      if (c.Sliders < 0) {
        EXPECT_EQ(typeid(*filter), typeid(CFilter)) << c.Plugin;
        continue;
      }
      ASSERT_TRUE(IsFreeframe(filter)) << c.Plugin << Log();
      const TVar* vars = filter->GetVars();
      EXPECT_EQ(vars[c.Sliders - 1].Class, VAR_SLIDER) << c.Plugin;
      EXPECT_EQ(vars[c.Sliders].Class, VAR_END) << c.Plugin;
    }
  }
}

// A show copied from Windows with only mosaic.dll: the line says which file was looked for, and where.
TEST_F(FreeframeWorkerTest, AWindowsLibraryAloneSaysWhatWasLookedFor) {
  WriteFile("mosaic.dll", "MZ");
  Filter("<filter filterclass=\"FilterFreeframe\"><plugin>mosaic.dll</plugin></filter>");
  const std::string root = std::filesystem::current_path().string();
  EXPECT_EQ(NewLog(), "ERR: CFilterFreeframe can't load library mosaic.dll\n  looked for mosaic.so in " + root +
                          " and in " + EnginePluginFolder() +
                          ": only mosaic.dll is there, a Windows library, which this platform cannot load\n"
                          "ERR: Can't load FilterClass FilterFreeframe\n");
}

// The worker has no display, no descriptor of the player's, a process group of its own and the show's folder
// as its working directory, whatever the player has (here: a display variable, an inheritable descriptor, and
// the show's "filters" folder as the working directory, as while a show loads its filters).
TEST_F(FreeframeWorkerTest, TheWorkerRunsWithTheLeastItNeeds) {
  setenv("DISPLAY", ":42", 1);
  const int inherited = open("/dev/null", O_RDONLY); // without close-on-exec
  WriteFile("demo.lua", "");
  std::filesystem::create_directory(Root / "filters");
  InstallPlugin("ff_report.so", "filters/ff_report.so");
  WriteFile("filters/filter.xml", "<filter filterclass=\"FilterFreeframe\"><plugin>ff_report.dll</plugin><width>640"
                                  "</width><height>480</height></filter>");
  PushDir("filters");
  std::unique_ptr<CFilter> filter(CreateFilter("filter.xml"));
  PopDir();
  ASSERT_TRUE(IsFreeframe(filter)) << Log();
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  const std::vector<D3DCOLOR> screen = DrawLayer(filter.get(), layer, 0xFF000000);
  close(inherited);
  unsetenv("DISPLAY");
  EXPECT_EQ(At(screen, 1, 0), 0xFF00000Fu) << "1 no display, 2 own group, 4 no descriptors, 8 the show's folder";
}
