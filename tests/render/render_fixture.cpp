/*
 * Runs the global renderer at 640 by 480, windowed, around a test and gives tests a way to put
 * files in the scratch folder, read the log and read pixels back. Pixels travel from the render
 * target to a system-memory copy and then into a vector.
 */
#include "render_fixture.h"

#include <fstream>

#include "base/log.h"
#include "render/renderer.h"

namespace fs = std::filesystem;

void RenderTest::SetUp() {
  // The base class goes first: the log is opened by relative name, while Log() reads it from Root.
  ScratchDirTest::SetUp();
  LogOpen(LOG_FILE, "Log.txt");
  Settings.Width = 640;
  Settings.Height = 480;
  Settings.FullScreen = 0;
  ASSERT_TRUE(g_Renderer.Init(&Settings, nullptr)) << Log();
}

void RenderTest::TearDown() {
  g_Renderer.Shutdown();
  LogClose();
  ScratchDirTest::TearDown();
}

std::string RenderTest::Log() const { return ReadText(Root / "Log.txt"); }

void RenderTest::WriteFile(const std::string& name, const std::string& text) {
  fs::create_directories((Root / name).parent_path());
  std::ofstream(Root / name, std::ios::binary) << text;
}

std::vector<D3DCOLOR> RenderTest::ReadPixels(IDirect3DSurface9* surface, int width, int height) {
  IDirect3DDevice9* device = g_Renderer.Device;
  IDirect3DSurface9* copy = nullptr;
  std::vector<D3DCOLOR> pixels;
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc); // the copy must have the target's format
  if (FAILED(device->CreateOffscreenPlainSurface(width, height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)))
    return pixels;
  // The call needs equal sizes as well as formats, so width and height must be the surface's full
  // size.
  if (SUCCEEDED(device->GetRenderTargetData(surface, copy))) {
    D3DLOCKED_RECT rect;
    if (SUCCEEDED(copy->LockRect(&rect, nullptr, D3DLOCK_READONLY))) {
      for (int y = 0; y < height; ++y) {
        // Pitch may exceed width * 4, so rows are stepped in bytes.
        const auto* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const char*>(rect.pBits) + y * rect.Pitch);
        pixels.insert(pixels.end(), row, row + width);
      }
      copy->UnlockRect();
    }
  }
  copy->Release();
  return pixels;
}
