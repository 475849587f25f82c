// bench_scene: loading a 50,000-triangle animated scene (reading, normals, tangents, groups) and updating it
// each frame (transform tracks, morph blend, world matrix, each deformer), per triangle. References measured
// in the same run: reading the file's records alone, and copying the vertices once per frame.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_file.h"

namespace {

constexpr int kGrid = 92;    // 92 x 92 quads: 16,928 triangles on 8,649 vertices per sheet
constexpr int kSheets = 3;   // 50,784 triangles: an object holds at most 21,845
constexpr int kFrames = 200; // updates per measurement
constexpr int kLoads = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A rippling sheet: two morph frames, and position, rotation and scale keys every 10 frames.
TSceneFileObject AnimatedSheet() {
  TSceneFileObject sheet;
  SetFixedName(sheet.Name, kObjectNameSize, "Sheet");
  const int side = kGrid + 1;
  sheet.VertexCount = static_cast<uint16_t>(side * side);
  sheet.FrameTimes = {0, 100};
  for (int frame = 0; frame < 2; ++frame)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        sheet.Positions.push_back({static_cast<float>(x), frame * std::sin(x * 0.2f) * 4.0f, static_cast<float>(y)});
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const uint16_t a = static_cast<uint16_t>(y * side + x), b = static_cast<uint16_t>(a + 1);
      const uint16_t c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
      const uint16_t material = static_cast<uint16_t>((x + y) & 1);
      sheet.Faces.push_back({{a, b, d}, material});
      sheet.Faces.push_back({{a, d, c}, material});
      const float u0 = x / float(kGrid), u1 = (x + 1) / float(kGrid), v0 = y / float(kGrid),
                  v1 = (y + 1) / float(kGrid);
      sheet.TexCoords.insert(sheet.TexCoords.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}, {u1, v1}, {u0, v1}});
    }
  }
  for (uint32_t t = 0; t <= 100; t += 10) {
    const float angle = t * 0.02f;
    sheet.PositionKeys.Times.push_back(t);
    sheet.PositionKeys.Values.push_back({static_cast<float>(t), 0, 0});
    sheet.RotationKeys.Times.push_back(t);
    sheet.RotationKeys.Values.push_back({0, std::sin(angle / 2), 0, std::cos(angle / 2)});
    sheet.ScaleKeys.Times.push_back(t);
    sheet.ScaleKeys.Values.push_back({1, 1 + t * 0.01f, 1});
  }
  return sheet;
}

TSceneFile AnimatedScene() {
  TSceneFile scene;
  scene.EndFrame = 100;
  scene.FramesPerSecond = 30;
  scene.MaterialNames.resize(2);
  for (int i = 0; i < kSheets; ++i) scene.Objects.push_back(AnimatedSheet());
  return scene;
}

} // namespace

int main() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_scene.scn";
  std::vector<uint8_t> bytes;
  std::string error;
  if (!WriteSceneFile(AnimatedScene(), &bytes, &error)) {
    std::fprintf(stderr, "bench_scene: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLoads; ++i) {
    TSceneFile records;
    ReadSceneFile(bytes.data(), bytes.size(), &records, &error);
  }
  const double read = Seconds(start) / kLoads;
  CScene scene;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLoads; ++i) scene.Load(path.c_str());
  const double load = Seconds(start) / kLoads;
  std::filesystem::remove(path);
  if (!scene.Loaded) {
    std::fprintf(stderr, "bench_scene: the scene did not load\n");
    return 1;
  }
  int faces = 0, vertices = 0;
  for (const CSceneObject& object : scene.Objects) faces += object.FaceCount, vertices += object.VertexCount;
  const double triangles = faces;
  std::printf("triangles: %d\n", faces);
  std::printf("vertices: %d\n", vertices);
  std::printf("load_ms: %.3f\n", load * 1e3);
  std::printf("load_ns_per_triangle: %.1f\n", load * 1e9 / triangles);
  std::printf("read_records_ms: %.3f\n", read * 1e3);
  std::printf("load_vs_read_records: %.2f\n", load / read);

  // Reference: one copy of every object's vertices per frame, the least any animated mesh costs.
  std::vector<TVector3> copy(vertices);
  float checksum = 0;
  start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    TVector3* out = copy.data();
    for (const CSceneObject& object : scene.Objects) {
      std::memcpy(out, object.RestVertices.data() + (frame & 1) * object.VertexCount,
                  object.VertexCount * sizeof(TVector3));
      out += object.VertexCount;
    }
    checksum += copy[frame % vertices].y; // keeps the copies from being optimised away
  }
  const double reference = Seconds(start) / kFrames;
  if (checksum < -1e30f) std::printf("\n");
  std::printf("vertex_copy_ns_per_triangle: %.2f\n", reference * 1e9 / triangles);

  const char* modes[] = {"none", "morph_a", "morph_y", "morph_g", "morph_t"};
  for (int mode = MORPH_NONE; mode <= MORPH_T; ++mode) {
    for (CSceneObject& object : scene.Objects) object.SetVar(OBJ_MORPH_MODE, &mode);
    start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) scene.SetTime(frame / 30.0f);
    const double update = Seconds(start) / kFrames;
    std::printf("update_%s_ns_per_triangle: %.2f\n", modes[mode], update * 1e9 / triangles);
    std::printf("update_%s_vs_vertex_copy: %.1f\n", modes[mode], update / reference);
  }
  return 0;
}
