#include "frame.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <epoxy/gl.h>
#include <stb_image_write.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/display_settings.h"
#include "median.h"
#include "platform/d3dx9/d3dx9math.h"
#include "raw_gl_mesh.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "scene/scene.h"
#include "sheets.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrames = 30;
constexpr float kFieldOfView = 1.0f;
// The scene's camera and light keys and the reference's matrix and light are both made from these
// values, so a change here moves both pictures together.
const TVector3 kEye = {60, 160, -120}, kTarget = {60, 0, 60}, kLight = {46, 80, -40};

double Ms(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The sheets with textured materials, a camera over them and a point light.
TSceneFile LitTexturedScene(TSceneFile scene) {
  const char* names[2] = {"bench_a.png", "bench_b.png"};
  for (int m = 0; m < 2; ++m) SetFixedName(scene.MaterialNames[m].data(), kMaterialNameSize, names[m]);
  TSceneFileCamera camera;
  camera.EyeKeys = {{0}, {kEye}};
  camera.TargetKeys = {{0}, {kTarget}};
  camera.FovKeys = {{0}, {{kFieldOfView}}};
  scene.Cameras.push_back(camera);
  TSceneFileLight light;
  light.Red = light.Green = light.Blue = 1.0f;
  light.Range = 1000;
  light.PositionKeys = {{0}, {kLight}};
  scene.Lights.push_back(light);
  return scene;
}

void SaveChecker(const char* name, uint32_t rgb) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 64 * 64; ++i) {
    // Squares are 8 pixels wide: pixel 8 gives (1 + 0) % 2 = 1 and takes rgb, while pixel 520, at
    // column 8 and row 8, gives (1 + 1) % 2 = 0 and takes the light grey.
    const bool on = ((i % 64) / 8 + (i / 64) / 8) % 2;
    const uint32_t c = on ? rgb : 0xF0F0F0;
    pixels.insert(pixels.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
  }
  stbi_write_png(name, 64, 64, 4, pixels.data(), 64 * 4);
}

// Every face corner of the rest pose, as the reference draws them: position, face normal, texture coordinates.
std::vector<TRawVertex> RestPoseCorners(const TSceneFile& scene) {
  std::vector<TRawVertex> corners;
  for (const TSceneFileObject& object : scene.Objects) {
    for (size_t f = 0; f < object.Faces.size(); ++f) {
      const TVector3* p[3];
      // Positions holds the morph frames one after another, and the corner indices stay below one
      // frame's vertex count, so this reads the first frame.
      for (int k = 0; k < 3; ++k) p[k] = &object.Positions[object.Faces[f].Corner[k]];
      const D3DXVECTOR3 a(p[1]->x - p[0]->x, p[1]->y - p[0]->y, p[1]->z - p[0]->z);
      const D3DXVECTOR3 b(p[2]->x - p[0]->x, p[2]->y - p[0]->y, p[2]->z - p[0]->z);
      D3DXVECTOR3 n;
      // The order b x a turns the normals upwards, to the light's side: for corners (0,0,0),
      // (1,0,0), (1,0,1) it gives (0,1,0). With a x b the reference's shader would clamp the light
      // to black.
      D3DXVec3Cross(&n, &b, &a);
      D3DXVec3Normalize(&n, &n);
      for (int k = 0; k < 3; ++k) {
        // Texture coordinates are stored per face corner, not per vertex: corner 2 of face 10 is
        // entry 32.
        const TTexCoord& uv = object.TexCoords[3 * f + k];
        corners.push_back({{p[k]->x, p[k]->y, p[k]->z}, {n.x, n.y, n.z}, {uv.u, uv.v}});
      }
    }
  }
  return corners;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

// Medians over the measured frames, in milliseconds.
struct TFrameTimes {
  double Update = 0, Draw = 0, Gpu = 0, Total = 0;
  double MainThreadCpu = 0; // this thread's processor time for the update and the draw calls, the rasteriser's
                            // threads apart
};

// Loads records as a show's scene and draws frames of it at 1280 x 720; false without a device or the scene.
bool DrawFrames(const TSceneFile& records, TFrameTimes* times) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench_scene_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  SaveChecker("bench_a.png", 0xE04020);
  SaveChecker("bench_b.png", 0x2040E0);
  std::vector<uint8_t> bytes;
  std::string error;
  WriteSceneFile(records, &bytes, &error);
  FILE* out = std::fopen("frame.scn", "wb");
  if (out) std::fwrite(bytes.data(), 1, bytes.size(), out), std::fclose(out);

  TDisplaySettings settings;
  settings.Width = kWidth;
  settings.Height = kHeight;
  settings.FullScreen = 0;
  CScene scene;
  const bool ready = g_Renderer.Init(&settings, nullptr) && scene.Load("frame.scn");
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  if (!ready) {
    std::fprintf(stderr, "bench_scene: no device or the frame's scene did not load\n");
    g_Renderer.Shutdown();
    return false;
  }
  const int32_t target = g_Pool->CreateTexture(kWidth, kHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
  std::vector<double> updates, draws, gpus, totals, cpus;
  for (int frame = -2; frame < kFrames; ++frame) { // two frames to warm up: programs, buffer growth
    g_Renderer.BeginScene();
    g_Renderer.SetRenderTarget(target);
    g_Renderer.Clear(true, true, 0, 1.0f);
    glFinish();
    const double cpu0 = ThreadCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    scene.SetTime(frame / 30.0f);
    const auto t1 = std::chrono::steady_clock::now();
    scene.Draw(&g_Renderer);
    const auto t2 = std::chrono::steady_clock::now();
    const double cpu1 = ThreadCpuMs();
    glFinish();
    const auto t3 = std::chrono::steady_clock::now();
    g_Renderer.EndScene();
    if (frame < 0) continue;
    updates.push_back(Ms(t0, t1));
    draws.push_back(Ms(t1, t2));
    gpus.push_back(Ms(t2, t3));
    totals.push_back(Ms(t0, t3));
    cpus.push_back(cpu1 - cpu0);
  }
  scene.Release();
  g_Renderer.Shutdown();
  *times = {Median(updates), Median(draws), Median(gpus), Median(totals), Median(cpus)};
  return true;
}

} // namespace

void BenchSceneFrame() {
  const TSceneFile records = LitTexturedScene(AnimatedScene());
  D3DXMATRIX view, projection, viewProjection;
  const D3DXVECTOR3 eye(kEye.x, kEye.y, kEye.z), at(kTarget.x, kTarget.y, kTarget.z), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, 1.3333334f, 1.0f, 2000.0f);
  D3DXMatrixMultiply(&viewProjection, &view, &projection);
  const float light[3] = {kLight.x, kLight.y, kLight.z};
  const std::vector<TRawVertex> corners = RestPoseCorners(records);
  TFrameTimes times;
  if (!DrawFrames(records, &times)) return;
  // The direct-OpenGL reference runs after the device has closed, on its own context. Run first in the process,
  // llvmpipe took three to five times as long for it on every try, which would flatter the engine.
  const double raw = RawGLMeshMilliseconds(corners, &viewProjection._11, light, kWidth, kHeight, kFrames);

  const double triangles = static_cast<double>(corners.size() / 3);
  std::printf("frame_size: %dx%d\n", kWidth, kHeight);
  std::printf("frame_triangles: %.0f\n", triangles);
  std::printf("frame_update_ms: %.3f\n", times.Update);
  std::printf("frame_draw_cpu_ms: %.3f\n", times.Draw);
  std::printf("frame_gpu_ms: %.3f\n", times.Gpu);
  std::printf("frame_ms: %.3f\n", times.Total);
  std::printf("raw_gl_static_ms: %.3f\n", raw);
  std::printf("frame_vs_raw_gl: %.2f\n", raw > 0 ? times.Total / raw : 0.0);
  std::printf("frame_update_ns_per_triangle: %.1f\n", times.Update * 1e6 / triangles);
  std::printf("frame_draw_cpu_ns_per_triangle: %.1f\n", times.Draw * 1e6 / triangles);
  std::printf("frame_gpu_ns_per_triangle: %.1f\n", times.Gpu * 1e6 / triangles);
  std::printf("raw_gl_ns_per_triangle: %.1f\n", raw * 1e6 / triangles);

  // A large scene whose objects keep their shape (drawn from buffers made once) beside the same scene morphing
  // (every corner streamed every frame): the main thread's processor time per frame.
  constexpr int kLargeSheets = 30; // 507,840 triangles
  TFrameTimes still, morphing;
  if (!DrawFrames(LitTexturedScene(SheetScene(kLargeSheets, false)), &still) ||
      !DrawFrames(LitTexturedScene(SheetScene(kLargeSheets, true)), &morphing))
    return;
  std::printf("large_triangles: %d\n", kLargeSheets * kSheetGrid * kSheetGrid * 2);
  std::printf("large_still_main_thread_cpu_ms: %.2f\n", still.MainThreadCpu);
  std::printf("large_still_frame_ms: %.2f\n", still.Total);
  std::printf("large_morphing_main_thread_cpu_ms: %.2f\n", morphing.MainThreadCpu);
  std::printf("large_morphing_frame_ms: %.2f\n", morphing.Total);
  std::printf("large_still_vs_morphing_main_thread_cpu: %.3f\n",
              morphing.MainThreadCpu > 0 ? still.MainThreadCpu / morphing.MainThreadCpu : 0.0);
}
