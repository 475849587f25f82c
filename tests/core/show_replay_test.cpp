// A show's frame, recorded from the device and replayed on a context of its own, draws the show's very bytes: the
// OpenGL floor bench_show measures frames against is the same picture.
#include <cstring>
#include <memory>
#include <set>

#include "demo_fixture.h"
#include "platform/d3d9/d3d9_ext.h"
#include "platform/d3d9/gl_replay.h"

namespace {

class ShowReplayTest : public DemoTest {
 protected:
  void TearDown() override {
    D3D9RecordGLCalls(false);
    DemoTest::TearDown();
  }
};

TEST_F(ShowReplayTest, AShowFrameReplaysToTheShowsBytes) {
  g_Run.Fps = 30;
  const char* colour = "<layer><effect fxclass=\"FXColor\"><vars><effect><var><value>%d</value></var>"
                       "<var><value>0</value></var><var><value>%d</value></var></effect></vars></effect>%s</layer>";
  char layout[512];
  std::snprintf(layout, sizeof layout, colour, 200, 0, "<filter name=\"glow.xml\"/>");
  WriteFile("Layouts/red.xml", layout);
  std::snprintf(layout, sizeof layout, colour, 0, 200, "");
  WriteFile("Layouts/blue.xml", layout);
  WriteFile("filters/glow.xml", "<filter filterclass=\"FilterGlow\"/>");
  // Red through a glow, cross-fading to blue from 0.2 s over 0.4 s: frame 10 mixes both, through effect passes
  // on work targets.
  D3D9RecordGLCalls(true);
  Run("CInit(2, 0, 2, true)\n"
      "local red = CLoadFX('red.xml')\n"
      "local blue = CLoadFX('blue.xml')\n"
      "CAddEvent(0, 0, red, 1)\n"
      "CAddEvent(0, 0.2, blue, 1)\n");
  D3D9RecordGLCalls(false);
  Demo.Start();
  for (int frame = 0; frame < 10; ++frame) {
    Demo.Update();
    Demo.Render();
  }
  IDirect3DDevice9* device = g_Renderer.Device;
  D3D9BeginGLFrame(device);
  Demo.Update();
  Demo.Render();
  D3D9Finish(device);
  std::unique_ptr<GLRecording> recording = D3D9EndGLRecording(device);
  ASSERT_NE(recording, nullptr);
  ASSERT_EQ(Log().find("ERR"), std::string::npos) << Log();

  const int width = g_Renderer.ScreenWidth, height = g_Renderer.ScreenHeight;
  const std::vector<D3DCOLOR> shown = ReadPixels(g_Renderer.BackBuffer, width, height);
  ASSERT_EQ(shown.size(), static_cast<size_t>(width * height));
  std::vector<uint8_t> shownBytes(shown.size() * 4);
  std::memcpy(shownBytes.data(), shown.data(), shownBytes.size());
  const D3DCOLOR middle = shown[static_cast<size_t>(height / 2 * width + width / 2)];
  EXPECT_GT(middle >> 16 & 0xFF, 0x10u) << std::hex << middle << ": red is still there";
  EXPECT_GT(middle & 0xFF, 0x10u) << std::hex << middle << ": blue is coming in";

  const GLuint backBuffer = D3D9GLTextureOf(g_Renderer.BackBuffer);
  std::unique_ptr<GLReplay> replay = GLReplay::Create(std::move(recording));
  ASSERT_NE(replay, nullptr);
  replay->Rewind();
  replay->PlayFrame();
  const std::vector<uint8_t> replayed = replay->ReadTexture(backBuffer);
  replay.reset();
  D3D9MakeCurrent(device);
  EXPECT_TRUE(replayed == shownBytes) << "the replay differs from the show's frame";
}

} // namespace
