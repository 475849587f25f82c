// The player run as a user runs it: headless, capturing every frame at a fixed rate, on small shows whose
// pictures can be worked out by hand.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "tests/scene/scene_fixture.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

struct TPixel {
  int R, G, B;
};

class ShowTest : public ::testing::Test {
 protected:
  void SetUp() override { Root = ScratchFolder("vexa_e2e_"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(Root);
  }

  // Copies the show into the scratch folder, where its log is written.
  void CopyShow(const fs::path& from) {
    Show = Root / "show";
    fs::copy(from, Show, fs::copy_options::recursive);
  }

  void WriteImage(const fs::path& path, uint32_t rgb) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    ASSERT_TRUE(stbi_write_png(path.c_str(), 16, 16, 3, pixels.data(), 16 * 3));
  }

  // Plays the show into Root/frames with the given options, by default at 30 frames per second; the player's
  // exit status. `environment` holds further NAME=VALUE settings for the player; `player` is the program to run.
  int Play(int frames, const std::string& mode = "64x48", const std::string& options = "--fps 30",
           const std::string& environment = "", const std::string& player = VEXA_PATH) {
    const std::string command = "cd '" + Root.string() + "' && SDL_AUDIODRIVER=dummy " + environment +
                                " timeout 300 '" + player + "' '" + Show.string() + "' --headless --mode " + mode +
                                " --capture frames " + options + " --frames " + std::to_string(frames) +
                                " > player.out 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs the player on the show in the background, sends it signal after seconds, waits for it; its exit status.
  // Signals the player `seconds` after it starts or, given `readyFile`, that long after the file has content (so a
  // loaded machine cannot signal it before it got going).
  int PlayAndSignal(const std::string& options, const char* signal, int seconds, const std::string& readyFile = "") {
    const std::string wait = readyFile.empty() ? ""
                                               : "for i in $(seq 300); do [ -s '" + readyFile +
                                                     "' ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.2; done; ";
    const std::string command = "cd '" + Root.string() + "' && { SDL_AUDIODRIVER=dummy timeout -k 5 90 '" VEXA_PATH
                                "' '" + Show.string() + "' --headless --mode 64x48 " + options +
                                " > player.out 2>&1 & pid=$!; " + wait + "sleep " + std::to_string(seconds) +
                                "; kill -" + signal + " $pid; wait $pid; }";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log() const { return ReadText(Show / "Log.txt"); }

  fs::path Frame(int index, const std::string& folder = "frames") const {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", index);
    return Root / folder / name;
  }

  // The seek show with its three pictures.
  void CopySeekShow() {
    CopyShow(VEXA_SHOWS "/seek");
    WriteImage(Show / "effects/pics/red.png", 0xFF0000);
    WriteImage(Show / "effects/pics/green.png", 0x00FF00);
    WriteImage(Show / "effects/pics/blue.png", 0x0000FF);
  }

  // Frames count from first of folder a and from second of folder b are the same files, byte for byte.
  void ExpectSameFrames(const std::string& a, int first, const std::string& b, int second, int count) const {
    for (int i = 0; i < count; ++i) {
      const std::string left = ReadText(Frame(first + i, a)), right = ReadText(Frame(second + i, b));
      ASSERT_FALSE(left.empty()) << a << " frame " << first + i;
      EXPECT_TRUE(left == right) << a << " frame " << first + i << " and " << b << " frame " << second + i;
    }
  }

  // Plays `frames` frames from `start` seconds twice, into Root/frames and Root/again, and expects the same bytes
  // in both: a capture draws its random numbers from a fixed seed.
  void ExpectTheSameCaptureTwice(const std::string& start, int frames) {
    ASSERT_EQ(Play(frames, "64x48", "--fps 30 --start " + start), 0);
    fs::rename(Root / "frames", Root / "again");
    ASSERT_EQ(Play(frames, "64x48", "--fps 30 --start " + start), 0);
    for (int frame = 0; frame < frames; ++frame) {
      const std::string first = ReadText(Frame(frame));
      EXPECT_FALSE(first.empty()) << "frame " << frame;
      EXPECT_EQ(ReadText(Frame(frame, "again")), first) << "frame " << frame;
    }
  }

  // Plays the show with the given options, and again with every saving switched off ("--draw-everything"): each
  // frame must be the same bytes, and there must be at least `atLeast` of them.
  void ExpectTheSameFramesDrawingEverything(const std::string& options, int atLeast) {
    ASSERT_EQ(Play(3000, "64x48", options + " --draw-everything"), 0);
    fs::rename(Root / "frames", Root / "everything");
    ASSERT_EQ(Play(3000, "64x48", options), 0);
    const int frames = FrameCount();
    EXPECT_GE(frames, atLeast) << options;
    for (int frame = 0; frame < frames; ++frame)
      EXPECT_TRUE(ReadText(Frame(frame, "everything")) == ReadText(Frame(frame))) << options << ": frame " << frame;
    EXPECT_FALSE(fs::exists(Frame(frames, "everything"))) << options << ": as many frames either way";
    fs::remove_all(Root / "everything");
    fs::remove_all(Root / "frames");
  }

  int FrameCount() const {
    int count = 0;
    while (fs::exists(Frame(count))) ++count;
    return count;
  }

  TPixel Pixel(int frame, int x, int y) const {
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(Frame(frame).c_str(), &width, &height, &channels, 3);
    if (!data || x >= width || y >= height) {
      ADD_FAILURE() << "no frame " << frame;
      stbi_image_free(data);
      return {-1, -1, -1};
    }
    const unsigned char* p = data + 3 * (y * width + x);
    TPixel pixel{p[0], p[1], p[2]};
    stbi_image_free(data);
    return pixel;
  }

  void ExpectPixel(int frame, TPixel expected, int tolerance = 0, int x = 32, int y = 24) const {
    const TPixel got = Pixel(frame, x, y);
    EXPECT_NEAR(got.R, expected.R, tolerance) << "frame " << frame;
    EXPECT_NEAR(got.G, expected.G, tolerance) << "frame " << frame;
    EXPECT_NEAR(got.B, expected.B, tolerance) << "frame " << frame;
  }

  fs::path Root, Show;
};

} // namespace

// Frame k shows the time k/30; events at 0 fire in frame 1, and a new layer's fade is complete at frame 12.
TEST_F(ShowTest, AnAlphaRampBlendsOverAColourLayer) {
  CopyShow(VEXA_SHOWS "/alpha_ramp");
  ASSERT_EQ(Play(80), 0);
  EXPECT_EQ(FrameCount(), 80);
  ExpectPixel(0, {0, 0, 0});
  ExpectPixel(15, {255, 63, 63});   // t 0.5: white at alpha 0.25, alpha byte 63
  ExpectPixel(30, {255, 127, 127}); // t 1.0: alpha 0.5
  ExpectPixel(60, {255, 255, 255}); // t 2.0: the ramp's end value
  ExpectPixel(79, {255, 255, 255});
  const std::string log = Log();
  EXPECT_NE(log.find("Vexa v2 Engine v0.8.0.1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Event Duration 2.000000\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERR: "), std::string::npos) << log;
}

// The music is a second of silence, a second of a tone in the lowest band, then silence. The layer's opacity
// is that band: 0 before the tone, 1 during it, then falling by 0.04 every second frame.
TEST_F(ShowTest, ALayersOpacityFollowsASpectrumBandThroughItsShader) {
  CopyShow(VEXA_SHOWS "/spectrum_pulse");
  WriteSound((Show / "music.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4 * 44100,
             [](int64_t frame, int) { return frame >= 44100 && frame < 2 * 44100 ? SineOnBin(10, frame) : 0.0f; });
  ASSERT_EQ(Play(120), 0);
  ExpectPixel(29, {0, 0, 0});        // t 0.97: silence
  ExpectPixel(45, {255, 255, 255});  // t 1.5: the tone's band is clamped to 1
  ExpectPixel(60, {255, 255, 255});
  ExpectPixel(90, {102, 102, 102}, 3); // t 3.0: fifteen refreshes after the tone, 1 - 15 * 0.04
  ExpectPixel(119, {0, 0, 0});
  EXPECT_EQ(Log().find("ERR: "), std::string::npos) << Log();
}

// The workers' test hook makes the shader translator crash on the filter's only shader: the log names the effect
// file and line, the filter falls back to the plain one, and both layers still draw.
TEST_F(ShowTest, AShaderThatCrashesTheTranslatorCostsOnlyItsFilter) {
  CopyShow(VEXA_SHOWS "/translator_crash");
  ASSERT_EQ(Play(30, "64x48", "--fps 30", "VEXA_TRANSLATOR_FAULT=crash:Fragile XDG_CACHE_HOME='" + (Root / "cache").string() + "'"), 0);
  EXPECT_EQ(FrameCount(), 30);
  ExpectPixel(15, {255, 127, 127}, 2); // white at half opacity over red
  const std::string log = Log();
  EXPECT_NE(log.find("ERR: Can't load D3D Effect file fragile.fx\n"), std::string::npos) << log;
  EXPECT_NE(log.find("fragile.fx(7): error: the shader translator crashed (SIGSEGV)"), std::string::npos) << log;
}

// A red layer through a FreeFrame plug-in that misbehaves from its third frame, under white at half opacity. The
// show starts at 1 s (both layers faded in), so the plug-in's first frame is the capture's first: inverted to
// cyan under the white. From the third frame the red layer is drawn by the plain filter, with the white over it,
// and the show plays every frame to the end.
TEST_F(ShowTest, AFreeframePluginThatFailsCostsItsFilterNotTheShow) {
  const struct {
    const char* Plugin;
    std::string Options, Line;
  } cases[] = {
      {"ff_crash", "", "ERR: CFilterFreeframe plugin fault.dll crashed with SIGSEGV in processFrame: the layer is "
                       "drawn with the plain filter\n"},
      {"ff_hang", " --freeframe-time-limit 0.5",
       "ERR: CFilterFreeframe plugin fault.dll gave no answer within 0.5 s in processFrame: the layer is drawn with "
       "the plain filter\n"},
      {"ff_process_fails", "",
       "WAR: CFilterFreeframe plugin fault.dll failed processFrame (FF_FAIL): its frames are shown unprocessed\n"},
      {"ff_mixer", "",
       "ERR: CFilterFreeframe refuses plugin fault.dll: it mixes 2 inputs, and only one-input effects are hosted\n"},
  };
  for (const auto& c : cases) {
    fs::remove_all(Root / "show");
    fs::remove_all(Root / "frames");
    CopyShow(VEXA_SHOWS "/freeframe_fault");
    fs::copy_file(std::string(VEXA_TEST_PLUGINS "/") + c.Plugin + ".so", Show / "filters/fault.so");
    ASSERT_EQ(Play(8, "64x48", "--fps 30 --start 1" + c.Options), 0) << c.Plugin;
    EXPECT_EQ(FrameCount(), 8) << c.Plugin;
    const bool refused = c.Plugin == std::string("ff_mixer");
    ExpectPixel(0, refused ? TPixel{255, 127, 127} : TPixel{127, 255, 255}, 1);
    for (int frame = 2; frame < 8; ++frame) ExpectPixel(frame, {255, 127, 127}, 1);
    const std::string log = Log();
    EXPECT_NE(log.find(c.Line), std::string::npos) << c.Plugin << "\n" << log;
    size_t lines = 0;
    for (const char* kind : {"ERR: ", "WAR: "})
      for (size_t at = log.find(kind); at != std::string::npos; at = log.find(kind, at + 1)) ++lines;
    EXPECT_EQ(lines, refused ? 2u : 1u) << c.Plugin << " (a refused filter adds the factory's line)\n" << log;
  }
}

// A player killed while its FreeFrame worker hangs leaves no worker behind.
TEST_F(ShowTest, AFreeframeWorkerEndsWithAKilledPlayer) {
  CopyShow(VEXA_SHOWS "/freeframe_fault");
  fs::copy_file(VEXA_TEST_PLUGINS "/ff_hang.so", Show / "filters/fault.so");
  // Killed once its first frame is out (the third hangs), the player itself, not a program around it.
  const std::string play = "cd '" + Root.string() + "' && { SDL_AUDIODRIVER=dummy '" VEXA_PATH "' '" + Show.string() +
                           "' --headless --mode 64x48 --fps 30 --start 1 --freeframe-time-limit 600 --capture frames "
                           "> player.out 2>&1 & pid=$!; for i in $(seq 300); do [ -s '" + Frame(0).string() +
                           "' ] && break; sleep 0.2; done; sleep 1; kill -KILL $pid; wait $pid; }";
  std::system(play.c_str());
  // The worker's arguments name the plug-in's path, in this test's own folder; the pattern does not match the
  // shell that runs pgrep.
  const std::string survivors = "for i in $(seq 50); do pgrep -f '[v]exa-freeframe [0-9]+ " + Show.string() +
                                "/' > /dev/null || exit 0; sleep 0.1; done; exit 1";
  EXPECT_EQ(std::system(survivors.c_str()), 0) << "a worker outlived the player";
  EXPECT_TRUE(fs::exists(Frame(0))) << ReadText(Root / "player.out");
}

// The crash in a video capture: the video has every frame, those before the crash and those after.
TEST_F(ShowTest, AVideoCaptureKeepsItsFramesWhenAFreeframePluginCrashes) {
  if (!HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  CopyShow(VEXA_SHOWS "/freeframe_fault");
  fs::copy_file(VEXA_TEST_PLUGINS "/ff_crash.so", Show / "filters/fault.so");
  ASSERT_EQ(Play(12, "64x48", "--fps 30 --start 1 --capture show.mkv"), 0);
  EXPECT_NE(Log().find("crashed with SIGSEGV in processFrame"), std::string::npos) << Log();
  const std::string probe = "ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames "
                            "-of csv=p=0 show.mkv > probe.txt";
  ASSERT_EQ(std::system(("cd '" + Root.string() + "' && " + probe).c_str()), 0) << ReadText(Root / "player.out");
  EXPECT_EQ(std::atoi(ReadText(Root / "probe.txt").c_str()), 12);
}

TEST_F(ShowTest, ReplacingAnFXCrossFadesAndTheShowEndsAtItsEndTime) {
  CopyShow(VEXA_SHOWS "/cross_fade");
  ASSERT_EQ(Play(1000), 0);
  EXPECT_EQ(FrameCount(), 61) << "frame 60 shows t 2.0, the end time; the next frame is past it";
  ExpectPixel(20, {255, 0, 0});
  // Frame 31 fires the replacement; five frames later both weigh a half: red at 127, then blue over it.
  ExpectPixel(36, {64, 0, 127}, 2);
  ExpectPixel(43, {0, 0, 255}, 1);
  // The information text is white in the top-left corner.
  bool white = false;
  for (int y = 5; y < 25 && !white; ++y)
    for (int x = 5; x < 60 && !white; ++x) {
      TPixel p = Pixel(40, x, y);
      white = p.R > 200 && p.G > 200 && p.B > 200;
    }
  EXPECT_TRUE(white) << "no information text";
}

// The script starts the show at 10 s and both effects were shown at 5 s: the first frame fires them, and they
// fade in over 0.4 s on the layer stack's clock, which starts at 0 like the effects' own time.
TEST_F(ShowTest, AShowWithAStartTimeFadesItsLayersInFromTheFirstFrame) {
  CopyShow(VEXA_SHOWS "/start_time");
  ASSERT_EQ(Play(4, "64x48", "--fps 10"), 0);
  ExpectPixel(0, {0, 0, 0});
  ExpectPixel(1, {63, 0, 25}, 1);  // fade 0.25; layer 1 adds TIME 0.1
  ExpectPixel(2, {127, 0, 51}, 1); // fade 0.5; TIME 0.2
  ExpectPixel(3, {191, 0, 76}, 1); // fade 0.75; TIME 0.3
  EXPECT_EQ(Log().find("ERR: "), std::string::npos) << Log();
}

// Starting at 1.6 s steps the show from its start without drawing, so the capture's first frame is the 48th of
// a capture from the start: the pictures the timed commands and the sped-up clock chose, the ramp's opacity and
// the cross-fade in progress, all pixel for pixel.
TEST_F(ShowTest, StartingAtATimeGivesTheFramesThatPlayingFromTheStartGivesThere) {
  CopySeekShow();
  ASSERT_EQ(Play(90), 0);
  fs::rename(Root / "frames", Root / "from_start");
  ASSERT_EQ(Play(40, "64x48", "--fps 30 --start 1.6"), 0);
  EXPECT_EQ(FrameCount(), 40);
  ExpectSameFrames("from_start", 48, "frames", 0, 40);
  ExpectPixel(0, {0, 0, 0}, 255); // read, so a missing frame fails here too
  EXPECT_EQ(Log().find("ERR: "), std::string::npos) << Log();
}

// A loop from 0.5 s to 1.5 s starts at 0.5 s and plays the same 30 frames every time round.
TEST_F(ShowTest, ALoopedRangePlaysTheSameFramesEveryTime) {
  CopySeekShow();
  ASSERT_EQ(Play(50), 0);
  fs::rename(Root / "frames", Root / "from_start");
  ASSERT_EQ(Play(75, "64x48", "--fps 30 --loop 0.5 1.5"), 0);
  ExpectSameFrames("from_start", 15, "frames", 0, 30);
  ExpectSameFrames("frames", 0, "frames", 30, 30);
  ExpectSameFrames("frames", 0, "frames", 60, 15);
  EXPECT_NE(Log().find("Loop back to 0.50\n"), std::string::npos) << Log();
}

TEST_F(ShowTest, StoredCommandsStepThroughAnImageList) {
  CopyShow(VEXA_SHOWS "/image_list");
  WriteImage(Show / "effects/pics/red.png", 0xFF0000);
  WriteImage(Show / "effects/pics/green.png", 0x00FF00);
  WriteImage(Show / "effects/pics/blue.png", 0x0000FF);
  ASSERT_EQ(Play(62), 0);
  ExpectPixel(14, {255, 0, 0});
  ExpectPixel(20, {0, 255, 0});  // FX time passed 0.51 in frame 16
  ExpectPixel(40, {0, 0, 255});  // and 1.01 in frame 31
  ExpectPixel(60, {255, 0, 0});  // 1.51 set it back to 0.25 in frame 46; 0.51 came again in frame 54
  EXPECT_EQ(Log().find("ERR: "), std::string::npos) << Log();
}

// The scene3d show with its scene file: a white square ahead of camera 1 turning about the view axis, a green
// one ahead of camera 2, a hundred units aside, and a light before each.
void WriteTwoSquareScene(const fs::path& folder) {
  fs::create_directories(folder);
  TSceneFileObject white = Square("White", 10, 3);
  white.RotationKeys = {{0, 30, 60}, {{0, 0, 0, 1}, {0, 0, 0.7071068f, 0.7071068f}, {0, 0, 1, 0}}};
  TSceneFileObject green = Square("Green", 10, 3, 1);
  green.PositionKeys = {{0}, {{100, 0, 10}}};
  TSceneFile scene = SceneWith({"white.png", "green.png"}, {white, green}, StillCamera({0, 0, 0}, {0, 0, 10}, 0.8f));
  scene.Cameras.push_back(StillCamera({100, 0, 0}, {100, 0, 10}, 0.8f));
  scene.Lights = {WhiteLight({0, 0, -10}), WhiteLight({100, 0, -10})};
  SaveScene((folder / "scene.scn").string(), scene);
  SavePicture((folder / "white.png").string(), 0xFFFFFFFF);
  SavePicture((folder / "green.png").string(), 0xFF00FF00);
}

TEST_F(ShowTest, AThreeDSceneSwitchesCamerasFromTheTimelineAndItsOwnCommands) {
  CopyShow(VEXA_SHOWS "/scene3d");
  WriteTwoSquareScene(Show / "effects/scene");
  ASSERT_EQ(Play(80, "160x120"), 0);
  fs::rename(Root / "frames", Root / "again");
  ASSERT_EQ(Play(80, "160x120"), 0);
  const TPixel white = {255, 255, 255}, green = {0, 255, 0}, background = {127, 0, 0};
  ExpectPixel(15, white, 8, 80, 60); // t 0.5: camera 1, lit from straight ahead
  ExpectPixel(15, background, 0, 2, 2);
  ExpectPixel(45, green, 8, 80, 60); // t 1.5: the timeline chose camera 2
  ExpectPixel(75, white, 8, 80, 60); // t 2.5: the effect's command at 2.01 went on to the next, camera 1
  ExpectPixel(75, background, 0, 157, 117);
  ExpectSameFrames("frames", 0, "again", 0, 80); // the camera's noise draws from the capture's fixed seed
  const std::string log = Log();
  EXPECT_EQ(log.find("ERR: "), std::string::npos) << log;
  EXPECT_EQ(log.find("WAR: "), std::string::npos) << log;
}

TEST_F(ShowTest, AThreeDSceneThatFailsToLoadCostsOnlyItsLayer) {
  CopyShow(VEXA_SHOWS "/scene3d");
  fs::create_directories(Show / "effects/scene");
  std::ofstream(Show / "effects/scene/scene.scn", std::ios::binary) << "not a scene";
  ASSERT_EQ(Play(40, "160x120"), 0);
  EXPECT_EQ(FrameCount(), 40);
  ExpectPixel(30, {0, 0, 0}, 0, 80, 60);
  const std::string log = Log();
  for (const char* line : {"ERR: Can't load 3DScene from FXFile scene.scn\n", "ERR: Can't load FXClass FX3DScene\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

TEST_F(ShowTest, ABrokenShowLoadsWhatItCanAndPlaysToTheEnd) {
  CopyShow(VEXA_SHOWS "/broken");
  WriteImage(Show / "effects/pics/blue.png", 0x0000FF);
  ASSERT_EQ(Play(1000), 0);
  EXPECT_EQ(FrameCount(), 31);
  ExpectPixel(30, {0, 255, 0}); // the missing first image is never drawn; the script stopped before the hide
  const std::string log = Log();
  for (const char* line : {"ERR: Can't load FX Layouts\\missing.xml\n", "ERR: Can't load FX Layouts\\malformed.xml\n",
                           "ERR: Can't load FXClass FXBogus\nERR: Can't load FX Layouts\\unknown.xml\n",
                           "ERR: Can't open file missing.png\n", "ERR: Can't load image file missing.png\n",
                           "ERR: Can't load LUA file\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
}

// Hostile shows: each loads what it can, says why the rest failed, and plays to its end; with --strict any ERR
// line makes the exit status 1, for a render job. The largest files are made here rather than kept.
TEST_F(ShowTest, HostileShowsFinishWithTheirLine) {
  struct Case {
    const char* Name;
    const char* Script; // after a green layer is loaded as g and shown from the start
    const char* Options;
    std::vector<const char*> Lines;
    int StrictStatus;
  } cases[] = {
      {"a layout 40,000 elements deep", "CLoadFX('deep.xml')", "",
       {"ERR: Can't parse layout file Layouts\\deep.xml: line 1: elements nested deeper than 100 levels\n",
        "ERR: Can't load FX Layouts\\deep.xml\n"},
       1},
      {"a filter file 40,000 elements deep, fired during the show", "CAddEvent(7, 0.5, g, 'deep.xml')", "",
       {"ERR: Can't parse filter file deep.xml: line 1: elements nested deeper than 100 levels\n"},
       1},
      {"a script that never ends", "while true do end", "--script-budget 0.5",
       {"ERR: Can't load LUA file\n", "demo.lua stopped: still running after its time budget of 0.5 s"},
       1},
      {"an empty effect file behind a filter", "CAddEvent(7, 0.2, g, 'empty.xml')", "",
       {"ERR: D3D Effect file empty.fx has no technique that can run\n",
        "ERR: Can't load Shader empty.fx from Filter empty.xml\n"},
       1},
      {"an image wider than any texture", "CLoadFX('big.xml')", "",
       {"ERR: Can't decode image big.png: 9000 x 1 pixels, larger than the largest texture the device makes (8192 x 8192)\n",
        "ERR: Can't load image file big.png\n"},
       1},
      {"music that is not music", "CLoadMusic('music.ogg')", "",
       {"WAR: Can't play music music.ogg: Format not recognised (the file's first bytes are those of no sound "
        "format); the show plays in silence\n"},
       0},
      {"an effect whose constant is a chain of 40,000 additions", "CAddEvent(7, 0.2, g, 'chain.xml')", "",
       {"ERR: D3D Effect file chain.fx has no technique that can run\n"},
       1},
      {"a named pipe as a picture", "CLoadFX('pipe.xml')", "",
       {"ERR: Can't read pipe.png: not a regular file\n", "ERR: Can't load image file pipe.png\n"},
       1},
      {"a named pipe as music", "CLoadMusic('pipe.ogg')", "",
       {"WAR: Can't play music pipe.ogg: not a regular file; the show plays in silence\n"},
       0},
      {"a device as an effect's include", "CAddEvent(7, 0.2, g, 'zero.xml')", "",
       {"cannot open include file '/dev/zero': not a regular file\n", "ERR: Can't load Shader zero.fx from Filter zero.xml\n"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Root);
    fs::create_directories(Root);
    CopyShow(VEXA_SHOWS "/hostile");
    std::string deep;
    for (int i = 0; i < 40000; ++i) deep += "<layer>";
    std::ofstream(Show / "Layouts/deep.xml") << deep;
    fs::copy_file(Show / "Layouts/deep.xml", Show / "filters/deep.xml");
    std::string chain = "float f = 1";
    for (int i = 1; i < 40000; ++i) chain += "+1";
    std::ofstream(Show / "filters/chain.fx") << chain << ";\n";
    std::ofstream(Show / "filters/chain.xml") << "<filter filterclass=\"FilterShader\"><shader>chain.fx</shader></filter>";
    std::ofstream(Show / "filters/zero.fx") << "#include \"/dev/zero\"\n";
    std::ofstream(Show / "filters/zero.xml") << "<filter filterclass=\"FilterShader\"><shader>zero.fx</shader></filter>";
    ASSERT_EQ(mkfifo((Show / "effects/pics/pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((Show / "pipe.ogg").c_str(), 0600), 0);
    std::ofstream(Show / "effects/pics/pipe.nil") << "pipe.png\n";
    std::string pipeLayout = ReadText(Show / "Layouts/big.xml");
    pipeLayout.replace(pipeLayout.find("big.nil"), 7, "pipe.nil");
    std::ofstream(Show / "Layouts/pipe.xml") << pipeLayout;
    std::vector<uint8_t> wide(9000 * 3, 0x80);
    ASSERT_TRUE(stbi_write_png((Show / "effects/pics/big.png").c_str(), 9000, 1, 3, wide.data(), 9000 * 3));
    std::ofstream(Show / "demo.lua") << "CInit(1, 0, 4)\nlocal g = CLoadFX('good.xml')\nCAddEvent(0, 0, g, 0)\n"
                                     << c.Script << "\n";

    EXPECT_EQ(Play(1000, "64x48", std::string("--fps 30 ") + c.Options + " --strict"), c.StrictStatus);
    EXPECT_EQ(FrameCount(), 31) << "played to the end";
    ExpectPixel(30, {0, 255, 0}); // the green layer, through whatever filter it was left with
    const std::string log = Log();
    for (const char* line : c.Lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
    const std::string summary = ReadText(Root / "player.out");
    EXPECT_NE(summary.find("vexa: "), std::string::npos) << summary;
    EXPECT_NE(summary.find("log: " + (Show / "Log.txt").string()), std::string::npos) << summary;
  }
}

// A script that ends the process (os.exit) while the show and its music are open: the show ends as Escape ends
// it, with its line, the summary and --strict honoured, and the process leaves with that status. os.exit used
// to end the process at once; exit handlers then closed the window shell again after the sound system's own
// state was gone, and freed its streams a second time.
TEST_F(ShowTest, AScriptThatEndsTheProcessLeavesWithItsStatus) {
  struct Case {
    const char* Script;
    const char* Options;
    int Status;
  } cases[] = {
      {"os.exit(3)", "--fps 30", 3},
      {"CLoadFX('missing.xml')\nos.exit(3)", "--fps 30 --strict", 1}, // the log has errors
      {"pcall(os.exit, 3)\nwhile true do end", "--fps 30", 3},        // caught, it stops the script all the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    fs::remove_all(Root);
    fs::create_directories(Root);
    CopyShow(VEXA_SHOWS "/hostile");
    WriteSound((Show / "music.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 44100,
               [](int64_t frame, int) { return SineOnBin(10, frame); });
    std::ofstream(Show / "demo.lua") << "CInit(1, 0, 4)\nCLoadMusic('music.wav')\n" << c.Script << "\n";
    EXPECT_EQ(Play(30, "64x48", c.Options), c.Status);
    const std::string output = ReadText(Root / "player.out");
    EXPECT_EQ(output.find("free"), std::string::npos) << output;
    EXPECT_NE(output.find("vexa: "), std::string::npos) << output;
    EXPECT_NE(Log().find("The script called os.exit(3)\n"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Can't load LUA file"), std::string::npos) << Log();
  }
}

// A show unpacked from an archive with "Log.txt -> ../anything" made the player overwrite that file.
TEST_F(ShowTest, ALogThatIsALinkIsNotFollowed) {
  CopyShow(VEXA_SHOWS "/hostile");
  std::ofstream(Root / "outside.txt") << "keep";
  fs::create_symlink("../outside.txt", Show / "Log.txt");
  std::ofstream(Show / "demo.lua") << "CInit(1, 0, 1)\nCLoadFX('missing.xml')\n";
  EXPECT_EQ(Play(10, "64x48", "--fps 30 --strict"), 1);
  EXPECT_EQ(ReadText(Root / "outside.txt"), "keep");
  const std::string output = ReadText(Root / "player.out");
  EXPECT_NE(output.find("ERR: Can't load FX Layouts\\missing.xml\n"), std::string::npos) << output;
  EXPECT_NE(output.find("log: standard error (" + (Show / "Log.txt").string() + " is a symbolic link, not followed)"),
            std::string::npos)
      << output;
}

TEST_F(ShowTest, SigtermDuringAVideoCaptureEndsItAsAFileThatPlays) {
  if (!HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  CopyShow(VEXA_SHOWS "/hostile");
  std::ofstream(Show / "demo.lua") << "CInit(100000, 0, 1)\nCAddEvent(0, 0, CLoadFX('good.xml'), 0)\n";
  ASSERT_EQ(PlayAndSignal("--capture show.mp4 --fps 30", "TERM", 1, "show.mp4"), 0);
  EXPECT_NE(Log().find("Stopped by SIGTERM\n"), std::string::npos) << Log();
  const std::string probe = "ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames "
                            "-of csv=p=0 show.mp4 > probe.txt";
  ASSERT_EQ(std::system(("cd '" + Root.string() + "' && " + probe).c_str()), 0) << ReadText(Root / "player.out");
  EXPECT_GT(std::atoi(ReadText(Root / "probe.txt").c_str()), 0) << "the video has its frames";
}

TEST_F(ShowTest, SigintStopsAScriptThatNeverEnds) {
  CopyShow(VEXA_SHOWS "/hostile");
  std::ofstream(Show / "demo.lua") << "CInit(1, 0, 1)\nwhile true do end\n";
  ASSERT_EQ(PlayAndSignal("--script-budget 0", "INT", 2), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("demo.lua stopped: the show was asked to quit"), std::string::npos) << log;
  EXPECT_NE(log.find("Stopped by SIGINT\n"), std::string::npos) << log;
}

// One endless C call in the script (a string.find that backtracks for ever) never reaches the script's count
// hook: neither its budget nor SIGTERM stopped it, only SIGKILL. The watchdog ends the run with its line and the
// summary a few seconds after either.
TEST_F(ShowTest, TheWatchdogEndsAScriptStuckInOneCall) {
  struct Case {
    const char* Name;
    std::function<int()> Run;
    int Status;
    std::vector<const char*> Lines;
  } cases[] = {
      {"past its budget", [&] { return Play(10, "64x48", "--fps 30 --script-budget 0.5 --strict"); }, 1,
       {"ERR: demo.lua ran past its time budget of 0.5 s inside one call that cannot be stopped (vexa "
        "--script-budget); the run ends here\n"}},
      {"asked to quit", [&] { return PlayAndSignal("--script-budget 0", "TERM", 1); }, 0,
       {"ERR: The run did not stop within 3 s of the quit request; it ends here\nStopped by SIGTERM\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Root);
    fs::create_directories(Root);
    CopyShow(VEXA_SHOWS "/hostile");
    std::ofstream(Show / "demo.lua") << "CInit(1, 0, 1)\nstring.find(string.rep('a', 60), string.rep('a*', 60) .. 'b')\n";
    EXPECT_EQ(c.Run(), c.Status) << ReadText(Root / "player.out");
    const std::string log = Log();
    for (const char* line : c.Lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
    EXPECT_NE(ReadText(Root / "player.out").find("vexa: 1 error, 0 warnings; log: "), std::string::npos);
  }
}

TEST_F(ShowTest, ACaptureThatCannotBeWrittenIsLoggedOnceAndTheShowGoesOn) {
  CopyShow(VEXA_SHOWS "/alpha_ramp");
  std::ofstream(Root / "frames") << "a file where the capture folder should be";
  ASSERT_EQ(Play(10), 0);
  const std::string log = Log();
  const std::string line = "ERR: Can't capture frame " + (Root / "frames" / "frame_000000.png").string();
  const size_t first = log.find(line);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("ERR: Can't capture", first + 1), std::string::npos) << "logged once, not per frame";
}

TEST_F(ShowTest, TheBundledExamplePlaysToItsEndWithoutErrors) {
  CopyShow(VEXA_EXAMPLE);
  ASSERT_EQ(Play(100000, "160x120"), 0);
  EXPECT_EQ(FrameCount(), 34 * 30 + 1) << "the show ends after its end time, 34 s";
  const TPixel middle = Pixel(300, 80, 60);
  EXPECT_GT(middle.R + middle.G + middle.B, 60) << "ten seconds in, the layers are on the screen";
  ExpectPixel(34 * 30, {0, 0, 0}, 0, 80, 60); // the overlay's black has faded in over everything
  const std::string log = Log();
  EXPECT_EQ(log.find("ERR: "), std::string::npos) << log;
  EXPECT_EQ(log.find("WAR: "), std::string::npos) << log;
}

// The benchmarks' stress show, with the 3D scene the build converts for its lowest layer.
TEST_F(ShowTest, TheStressShowPlaysToItsEndWithoutErrors) {
  CopyShow(VEXA_STRESS);
  ASSERT_EQ(Play(100000, "160x120"), 0);
  EXPECT_EQ(FrameCount(), 20 * 30 + 1) << "the show ends after its end time, 20 s";
  const std::string log = Log();
  EXPECT_EQ(log.find("ERR: "), std::string::npos) << log;
  EXPECT_EQ(log.find("WAR: "), std::string::npos) << log;
}

TEST_F(ShowTest, AVideoCaptureHasTheFramesLengthAndTheMusic) {
  if (!HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  CopyShow(VEXA_EXAMPLE);
  const std::string command = "cd '" + Root.string() + "' && SDL_AUDIODRIVER=dummy timeout 300 '" VEXA_PATH "' '" +
                              Show.string() + "' --headless --mode 160x120 --capture show.mp4 --fps 30 --start 4 " +
                              "--frames 60 > player.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string probe = "ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames "
                            "-show_entries format=duration -of csv=p=0 '" + (Root / "show.mp4").string() + "' > probe.txt";
  ASSERT_EQ(std::system(("cd '" + Root.string() + "' && " + probe).c_str()), 0);
  const std::string streams = ReadText(Root / "probe.txt");
  EXPECT_NE(streams.find("video,60"), std::string::npos) << streams;
  EXPECT_NE(streams.find("audio,"), std::string::npos) << "the music is muxed in: " << streams;
  const size_t last = streams.find_last_of('\n', streams.size() - 2);
  EXPECT_NEAR(std::atof(streams.c_str() + (last == std::string::npos ? 0 : last + 1)), 2.0, 0.1) << streams;
  EXPECT_EQ(Log().find("ERR: "), std::string::npos) << Log();
}

// A looped video capture repeats the music with its frames: the loop 0.5..1.5 s is 30 frames at 30 fps, and each
// pass of the sound is the music from 0.5 s for one second. The music is a rising tone, so sound from anywhere
// else (the music playing on past the loop) differs throughout.
TEST_F(ShowTest, ALoopedVideoCaptureRepeatsTheMusicWithItsFrames) {
  if (!HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  CopyShow(VEXA_SHOWS "/spectrum_pulse");
  constexpr int kRate = 44100;
  const auto music = [](double t) { return 0.5f * static_cast<float>(std::sin(2 * M_PI * (200 * t + 300 * t * t))); };
  WriteSound((Show / "music.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 3 * kRate,
             [&](int64_t frame, int) { return music(static_cast<double>(frame) / kRate); });
  const std::string command = "cd '" + Root.string() + "' && SDL_AUDIODRIVER=dummy timeout 300 '" VEXA_PATH "' '" +
                              Show.string() + "' --headless --mode 64x48 --capture show.mp4 --fps 30 " +
                              "--loop 0.5 1.5 --frames 75 > player.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(Root / "player.out");
  const std::string probe = "cd '" + Root.string() + "' && ffprobe -v error -show_entries stream=codec_type,duration " +
                            "-of csv=p=0 show.mp4 > probe.txt";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  const std::string streams = ReadText(Root / "probe.txt");
  const size_t video = streams.find("video,"), audio = streams.find("audio,");
  ASSERT_NE(video, std::string::npos) << streams;
  ASSERT_NE(audio, std::string::npos) << streams;
  EXPECT_NEAR(std::atof(streams.c_str() + video + 6), 2.5, 0.001) << streams;
  EXPECT_NEAR(std::atof(streams.c_str() + audio + 6), 2.5, 0.03) << "the sound lasts as long as the frames: " << streams;

  const std::string decode = "cd '" + Root.string() + "' && ffmpeg -v error -i show.mp4 -map 0:a -f f32le -ac 1 -ar " +
                             std::to_string(kRate) + " sound.raw";
  ASSERT_EQ(std::system(decode.c_str()), 0);
  const std::string bytes = ReadText(Root / "sound.raw");
  std::vector<float> sound(bytes.size() / sizeof(float));
  std::memcpy(sound.data(), bytes.data(), sound.size() * sizeof(float));
  ASSERT_GE(sound.size(), static_cast<size_t>(2 * kRate));
  // Root-mean-square difference over the middle of each pass (the encoder smears the jumps at its ends).
  const auto difference = [&](int64_t pass, const std::function<float(int64_t)>& expected) {
    double sum = 0;
    const int64_t from = kRate / 10, to = kRate * 9 / 10;
    for (int64_t i = from; i < to; ++i) {
      const double d = sound[static_cast<size_t>(pass * kRate + i)] - expected(i);
      sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
  };
  const auto musicFrom = [&](double start) {
    return [&, start](int64_t i) { return music(start + static_cast<double>(i) / kRate); };
  };
  EXPECT_LT(difference(0, musicFrom(0.5)), 0.02) << "the first pass is the music from 0.5 s";
  EXPECT_LT(difference(1, [&](int64_t i) { return sound[static_cast<size_t>(i)]; }), 0.02) << "the second is the first";
  EXPECT_GT(difference(1, musicFrom(1.5)), 0.2) << "not the music played on";
  EXPECT_EQ(Log().find("ERR: "), std::string::npos) << Log();
}

// The plug-in SDK as an author meets it: `make install` into a prefix, pkg-config pointing at it, a plug-in
// compiled out of tree against the installed headers alone, and the installed player drawing it. A plug-in
// named by a path is refused and its layer keeps the plain filter.
TEST_F(ShowTest, APluginBuiltAgainstTheInstalledSdkDrawsInTheInstalledPlayer) {
  const fs::path prefix = Root / "prefix";
  const std::string install = "'" CMAKE_COMMAND "' --install '" VEXA_BUILD_DIR "' --prefix '" + prefix.string() +
                              "' > '" + (Root / "install.out").string() + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << ReadText(Root / "install.out");
  const std::string pkgConfig =
      "PKG_CONFIG_PATH='" + (prefix / VEXA_INSTALL_LIBDIR / "pkgconfig").string() + "' pkg-config ";
  const std::string variable = "cd '" + Root.string() + "' && " + pkgConfig + "--variable=plugindir vexa-plugin > plugindir.txt";
  ASSERT_EQ(std::system(variable.c_str()), 0);
  std::string pluginDir = ReadText(Root / "plugindir.txt");
  pluginDir.erase(pluginDir.find_last_not_of('\n') + 1);
  EXPECT_TRUE(fs::exists(fs::path(pluginDir) / "tegula.so")) << pluginDir;
  EXPECT_TRUE(fs::exists(prefix / VEXA_INSTALL_DOCDIR / "examples/tegula/tegula.cpp"));
  EXPECT_TRUE(fs::exists(prefix / "bin/vexa-translator")) << "the player's shader worker goes beside it";
  EXPECT_TRUE(fs::exists(prefix / "bin/vexa-freeframe")) << "and its FreeFrame worker";

  CopyShow(VEXA_SHOWS "/sdk_plugin");
  const std::string compile = "cd '" + Root.string() + "' && c++ -shared -O2 -Wall -Werror $(" + pkgConfig +
                              "--cflags vexa-plugin) '" VEXA_SOURCE_DIR "/tests/e2e/sdk_plugin/negative.cpp' -o '" +
                              (Show / "filters/negative.so").string() + "' > compile.out 2>&1";
  ASSERT_EQ(std::system(compile.c_str()), 0) << ReadText(Root / "compile.out");

  ASSERT_EQ(Play(20, "64x48", "--fps 30", "", (prefix / "bin/vexa").string()), 0) << ReadText(Root / "player.out");
  ExpectPixel(19, {0, 255, 255}, 0, 16, 24); // the red layer's complement, on the left half (faded in by frame 12)
  ExpectPixel(19, {0, 255, 0}, 0, 48, 24);  // the green layer through tegula, unchanged
  const std::string log = Log();
  const std::string refused = "ERR: CFilterDLL refuses library ..\\filters\\negative.dll: plug-ins are named by file "
                              "name, not by path\nERR: CFilterDLL can't load library ..\\filters\\negative.dll\n"
                              "ERR: Can't load FilterClass FilterDll\n";
  const size_t at = log.find(refused);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find("ERR: "), at) << "nothing else failed:\n" << log;
  EXPECT_EQ(log.find("ERR: ", at + refused.size()), std::string::npos) << "nothing else failed:\n" << log;
}

TEST_F(ShowTest, ACaptureOfTheBundledExampleIsTheSameOnEveryRun) {
  CopyShow(VEXA_EXAMPLE);
  // From 10.5 s the colour split jitters by random numbers.
  ExpectTheSameCaptureTwice("10.5", 10);
}

// The 3D passage across a random camera cut (27.5 s) and the end of its trails: the same on every run, and once
// the trails are off the sky above the scene is its background colour, not the layers below it.
TEST_F(ShowTest, TheBundledExamples3DPassageIsTheSameOnEveryRun) {
  CopyShow(VEXA_EXAMPLE);
  ExpectTheSameCaptureTwice("27.3", 10);
  ExpectPixel(9, {15, 12, 51}, 3, 32, 2); // the night blue of Layouts/stage.xml, under the overlay's soft glow
  EXPECT_EQ(Log().find("ERR: "), std::string::npos) << Log();
}

namespace {

// Polls until the condition holds; false when it still does not after a minute (a guard against hanging on a
// loaded machine, not a timing requirement).
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 6000; ++i) {
    if (condition()) return true;
    std::system("sleep 0.01");
  }
  return false;
}

size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

std::string Shell(const std::string& word) { return "'" + word + "'"; }

} // namespace

// A performance played live over OSC by another process (liblo's oscsend) is recorded; its replay draws the very
// same frames, and at another resolution the same events happen at the same frames.
TEST_F(ShowTest, AnOscPerformanceRecordedLiveReplaysFrameForFrame) {
  CopyShow(VEXA_SHOWS "/osc");
  const fs::path recording = Root / "perf.osc";
  const std::string player = "cd " + Shell(Root.string()) + " && SDL_AUDIODRIVER=dummy timeout 120 " VEXA_PATH " " +
                             Shell(Show.string()) + " --headless --fps 30 --frames 100000 ";
  ASSERT_EQ(std::system((player + "--mode 64x48 --capture frames --osc 0 --osc-record perf.osc > live.out 2>&1 &").c_str()), 0);
  std::string port;
  ASSERT_TRUE(Eventually([&] {
    const std::string log = Log();
    const size_t at = log.find("Listening for OSC on 127.0.0.1:");
    if (at == std::string::npos) return false;
    port = log.substr(at + 31, log.find('\n', at) - at - 31);
    return true;
  })) << Log();
  const char* const messages[] = {
      "/vexa/fx/blue/show i 1",       "/vexa/fx/1/alpha fff 0.2 0.8 0.5", "/vexa/pause",
      "/vexa/fx/red/var isssf 1 '' '' Green 0.7", "/vexa/play", "/vexa/fx/blue/hide", "/vexa/stop",
  };
  size_t sent = 0;
  for (const char* message : messages) {
    ASSERT_EQ(std::system(("oscsend 127.0.0.1 " + port + " " + message).c_str()), 0) << message;
    ++sent;
    // Each message lands in a frame of its own: the next one goes once this one is in the recording.
    ASSERT_TRUE(Eventually([&] { return LineCount(ReadText(recording)) == sent + 1; })) << ReadText(recording);
  }
  ASSERT_TRUE(Eventually([&] { return ReadText(Root / "live.out").find("vexa: ") != std::string::npos; }));
  EXPECT_EQ(Log().find("WAR: "), std::string::npos) << Log();
  const int frames = FrameCount();
  ASSERT_GT(frames, 10);

  ASSERT_EQ(std::system((player + "--mode 64x48 --capture again --osc-replay perf.osc > replay.out 2>&1").c_str()), 0);
  int replayed = 0;
  while (fs::exists(Frame(replayed, "again"))) ++replayed;
  EXPECT_EQ(replayed, frames) << "the replay stops where the performance did";
  ExpectSameFrames("frames", 0, "again", 0, frames);

  // At another resolution: the same messages at the same frames and show times, and the same colours.
  ASSERT_EQ(std::system((player + "--mode 160x120 --capture large --osc-replay perf.osc --osc-record large.osc"
                                  " > large.out 2>&1").c_str()),
            0);
  const std::string live = ReadText(recording);
  EXPECT_EQ(ReadText(Root / "large.osc"), live);
  for (int frame = 0; frame < frames; frame += 3) {
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(Frame(frame, "large").c_str(), &width, &height, &channels, 3);
    ASSERT_NE(data, nullptr) << frame;
    const unsigned char* p = data + 3 * (60 * width + 80);
    ExpectPixel(frame, {p[0], p[1], p[2]}, 1);
    stbi_image_free(data);
  }
}

// What the player leaves out (layers that cannot show, scene objects evaluated only when drawn, ...) must change no
// byte of any frame: the whole bundled show at 2 frames a second, its glows and blurs and its 3D passage reached
// by a seek, the stress show.
TEST_F(ShowTest, EveryFrameIsTheSameWhenNothingIsLeftOut) {
  CopyShow(VEXA_EXAMPLE);
  ExpectTheSameFramesDrawingEverything("--fps 2", 60);
  ExpectTheSameFramesDrawingEverything("--fps 30 --start 8 --end 8.5", 10);
  ExpectTheSameFramesDrawingEverything("--fps 30 --start 27.3 --end 27.7", 10);
  fs::remove_all(Show);
  CopyShow(VEXA_STRESS);
  ExpectTheSameFramesDrawingEverything("--fps 2", 30);
}

// On a machine without a sound card the sound system's probing prints nothing of its own; the log says once, in
// the player's words, that the music plays on the silent driver.
TEST_F(ShowTest, WithoutASoundCardTheLogSaysOnceThatTheMusicPlaysSilently) {
  CopyShow(VEXA_SHOWS "/hostile");
  WriteSound((Show / "music.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 44100,
             [](int64_t frame, int) { return SineOnBin(10, frame); });
  std::ofstream(Show / "demo.lua") << "CInit(1, 0, 4)\nCLoadMusic('music.wav')\n";
  ASSERT_EQ(Play(5, "64x48", "--fps 30", "env -u SDL_AUDIODRIVER"), 0);
  const std::string output = ReadText(Root / "player.out");
  EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
  const std::string line = "INF: No sound device could be opened; the music plays on the silent driver\n";
  const std::string log = Log();
  if (std::filesystem::exists("/dev/snd") && log.find(line) == std::string::npos)
    GTEST_SKIP() << "this machine has a sound device";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "said once:\n" << log;
}
