// bench_scene: loading a 50,000-triangle animated scene (reading, normals, tangents, groups), updating it
// each frame (transform tracks, morph blend, world matrix, each deformer), per triangle, and drawing a frame of
// it lit and textured at 1280 x 720. References measured in the same run: reading the file's records alone,
// copying the vertices once per frame, and the same triangles drawn from a static buffer in OpenGL.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "frame.h"
#include "scene/scene.h"
#include "scene/scene_file.h"
#include "sheets.h"

namespace {

constexpr int kFrames = 200; // updates per measurement
constexpr int kLoads = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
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
  BenchSceneFrame();
  return 0;
}
