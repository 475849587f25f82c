// bench_seek: how long `--start T` takes to reach T in a generated hour-long show whose one layer is a 3D scene
// with an hour-long animation (a morphing, moving sheet of 16,928 triangles with keys every 10 frames, and a
// camera on a path with keys every 30), for T = 10, 100, 1000 and 3600 s. A seek steps the show from its start
// (60 steps a second without --fps), so it cannot cost less than stepping the timeline; what must not grow with
// T is the cost of a step. The reference in the same run is the same seek with every saving switched off
// (--draw-everything, which evaluates the scene at every step), or with --reference PROGRAM an older player.
//
// Usage: bench_seek [--reference PROGRAM]
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/scene_file.h"
#include "sheets.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kShowSeconds = 3600;
constexpr uint32_t kSceneFps = 30;

TSceneFile HourLongScene() {
  TSceneFile scene = SheetScene(1, true);
  for (std::array<char, kMaterialNameSize>& name : scene.MaterialNames) SetFixedName(name.data(), kMaterialNameSize, "grey.png");
  const uint32_t end = kShowSeconds * kSceneFps;
  scene.EndFrame = static_cast<float>(end);
  TSceneFileObject& sheet = scene.Objects[0];
  sheet.FrameTimes = {0, end};
  sheet.PositionKeys = {};
  sheet.RotationKeys = {};
  sheet.ScaleKeys = {};
  for (uint32_t t = 0; t <= end; t += 10) {
    const float angle = static_cast<float>(t) * 0.002f;
    sheet.PositionKeys.Times.push_back(t);
    sheet.PositionKeys.Values.push_back({static_cast<float>(t % 200), 0, 0});
    sheet.RotationKeys.Times.push_back(t);
    sheet.RotationKeys.Values.push_back({0, std::sin(angle / 2), 0, std::cos(angle / 2)});
    sheet.ScaleKeys.Times.push_back(t);
    sheet.ScaleKeys.Values.push_back({1, 1 + static_cast<float>(t % 100) * 0.01f, 1});
  }
  TSceneFileCamera camera;
  for (uint32_t t = 0; t <= end; t += 30) {
    const float a = static_cast<float>(t) * 0.001f;
    camera.EyeKeys.Times.push_back(t);
    camera.EyeKeys.Values.push_back({46 + 150 * std::sin(a), 120, 46 + 150 * std::cos(a)});
  }
  camera.TargetKeys = {{0}, {{46, 0, 46}}};
  camera.FovKeys = {{0}, {{1.0f}}};
  scene.Cameras.push_back(camera);
  return scene;
}

bool WriteShow(const fs::path& show) {
  fs::create_directories(show / "Layouts");
  fs::create_directories(show / "effects" / "scene");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!WriteSceneFile(HourLongScene(), &bytes, &error)) {
    std::fprintf(stderr, "bench_seek: %s\n", error.c_str());
    return false;
  }
  const uint8_t grey[4 * 4 * 3] = {128, 128, 128, 64, 64, 64, 128, 128, 128, 64, 64, 64, 64, 64, 64, 128, 128, 128,
                                   64, 64, 64, 128, 128, 128, 128, 128, 128, 64, 64, 64, 128, 128, 128, 64, 64, 64,
                                   64, 64, 64, 128, 128, 128, 64, 64, 64, 128, 128, 128};
  stbi_write_png((show / "effects" / "scene" / "grey.png").c_str(), 4, 4, 3, grey, 4 * 3);
  std::ofstream(show / "effects" / "scene" / "hour.scn", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::ofstream(show / "Layouts" / "scene.xml")
      << "<layer><effect fxclass=\"FX3DScene\"><fxdir>scene</fxdir><fxfile>hour.scn</fxfile></effect></layer>\n";
  std::ofstream(show / "demo.lua") << "CInit(" << kShowSeconds << ", 0, 1)\n"
                                   << "local scene = CLoadFX(\"scene.xml\")\n"
                                   << "CAddEvent(0, 0, scene, 0)\n";
  return true;
}

// Seconds the player takes to start the show at `start` and draw one frame; negative when it failed.
double Seek(const std::string& program, const fs::path& show, double start, const std::string& options) {
  const std::string command = "SDL_AUDIODRIVER=dummy '" + program + "' '" + show.string() +
                              "' --headless --mode 320x240 --frames 1 --start " + std::to_string(start) + " " +
                              options + " > /dev/null 2>&1";
  const auto begin = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
  std::string reference;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--reference" && i + 1 < argc) {
      reference = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_seek [--reference PROGRAM]\n");
      return 2;
    }
  }
  const fs::path show = fs::temp_directory_path() / ("bench_seek_" + std::to_string(getpid()));
  if (!WriteShow(show)) return 1;
  Seek(VEXA_PROGRAM, show, 1, ""); // translates and caches the show's shaders
  std::printf("seek_steps_per_second: 60\n");
  double first = 0;
  for (double start : {10.0, 100.0, 1000.0, 3600.0}) {
    const double seconds = Seek(VEXA_PROGRAM, show, start, "");
    const double slow = reference.empty() ? Seek(VEXA_PROGRAM, show, start, "--draw-everything")
                                          : Seek(reference, show, start, "");
    if (seconds < 0 || slow < 0) {
      std::fprintf(stderr, "bench_seek: the player failed at --start %.0f\n", start);
      fs::remove_all(show);
      return 1;
    }
    if (first == 0) first = seconds;
    const int t = static_cast<int>(start);
    std::printf("seek_%d_s: %.3f\n", t, seconds);
    std::printf("seek_%d_%s_s: %.3f\n", t, reference.empty() ? "draw_everything" : "reference", slow);
    std::printf("seek_%d_vs_%s: %.3f\n", t, reference.empty() ? "draw_everything" : "reference", seconds / slow);
    std::printf("seek_%d_vs_seek_10: %.2f\n", t, seconds / first);
  }
  fs::remove_all(show);
  return 0;
}
