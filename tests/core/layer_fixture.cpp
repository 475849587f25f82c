/*
 * Puts a ten-layer stack on the headless renderer and drives it one frame at a time. The renderer
 * is set up before the stack and torn down after it, so effects are released while it still
 * exists.
 */
#include "layer_fixture.h"

#include <vector>

#include "render/renderer.h"

void LayerTest::SetUp() {
  RenderTest::SetUp();
  std::filesystem::create_directories(Root / "effects");
  Layers.LayerCount = 10;
  Layers.Layers.assign(10, TLayer());
}

void LayerTest::TearDown() {
  Layers.Shutdown();
  RenderTest::TearDown();
}

int32_t LayerTest::Load(const std::string& effect, const std::string& content) {
  // A failed load uses up no id, so the next load overwrites its file.
  const std::string file = "fx" + std::to_string(Layers.NextId) + ".xml";
  WriteFile(file, "<layer><effect " + effect + ">" + content + "</effect></layer>");
  return Layers.LoadFX(file.c_str());
}

void LayerTest::Frame(float t) {
  Layers.Update(t);
  Layers.Render();
}

D3DCOLOR LayerTest::BackBufferPixel(int x, int y) {
  const int width = g_Renderer.ScreenWidth, height = g_Renderer.ScreenHeight;
  const std::vector<D3DCOLOR> pixels = ReadPixels(g_Renderer.BackBuffer, width, height);
  if (pixels.size() != static_cast<size_t>(width * height)) {
    // The value returned after this has a nonzero top byte, so no masked colour equals it.
    ADD_FAILURE() << "the back buffer could not be read";
    return 0xDEADBEEF;
  }
  return pixels[y * width + x] & 0xFFFFFF; // the back buffer has no alpha
}
