// Hot reload driven as the file watcher drives it: files are rewritten while the show runs, then handed to the
// reloader by name.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/screen_messages.h"
#include "render/resource_pool.h"
#include "demo_fixture.h"

namespace {

// A shader filter that paints the layer in one colour.
std::string Tint(const std::string& color) {
  return "float4 Tint(float2 uv : TEXCOORD0) : COLOR0 {\n"
         "  return " + color + ";\n"
         "}\n"
         "technique Tint { pass P { PixelShader = compile ps_2_0 Tint(); } }\n";
}

class ReloadTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    g_Run.Fps = 30;
    WriteFile("Layouts/tinted.xml", "<layer><effect fxclass=\"FXColor\"/><filter name=\"tint.xml\"/></layer>");
    WriteFile("filters/tint.xml", "<filter filterclass=\"FilterShader\"><shader>tint.fx</shader></filter>");
    WriteFile("filters/tint.fx", Tint("float4(1, 0, 0, 1)"));
  }

  void Start(const std::string& script) {
    Run(script);
    Demo.Start();
    Frames(15); // past the fade-in
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Demo.Update();
      Demo.Render();
    }
  }

  // Rewrites a show file and hands it to the reloader, then draws a frame.
  void Save(const std::string& name, const std::string& text) {
    WriteFile(name, text);
    Reload(name);
  }
  void Reload(const std::string& name) {
    Demo.Reloader.Reload(Demo, {(Root / name).string()});
    Frames(1);
  }

  D3DCOLOR Middle() { return BackBufferPixel(320, 240); }

  void WritePicture(const std::string& name, uint32_t rgb) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 8 * 8; ++i) pixels.insert(pixels.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    std::filesystem::create_directories((Root / name).parent_path());
    ASSERT_TRUE(stbi_write_png((Root / name).c_str(), 8, 8, 3, pixels.data(), 8 * 3));
  }

  static std::string Pinned() {
    std::string text;
    for (const std::string& line : g_ScreenMessages.Lines(CScreenMessages::TClock::now())) text += line + "\n";
    return text;
  }
};

size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

} // namespace

TEST_F(ReloadTest, AShaderSavedAgainDrawsAtOnceAndABrokenOneKeepsTheLastGoodUntilFixed) {
  Start("CInit(100, 0, 1)\nCAddEvent(0, 0, CLoadFX('tinted.xml'), 0)\n");
  ASSERT_EQ(Middle(), 0xFF0000u) << Log();

  Save("filters/tint.fx", Tint("float4(0, 1, 0, 1)"));
  EXPECT_EQ(Middle(), 0x00FF00u);
  EXPECT_NE(Log().find("Reloaded filters/tint.fx\n"), std::string::npos) << "named from the show folder:\n" << Log();

  Save("filters/tint.fx", Tint("float4(0, 0, 1, 1) +"));
  EXPECT_EQ(Middle(), 0x00FF00u) << "the last good shader keeps drawing";
  const std::string failure = "ERR: Can't reload filters/tint.fx, the last good version stays\n";
  EXPECT_NE(Log().find(failure), std::string::npos) << Log();
  EXPECT_NE(Log().find("tint.fx(2): error"), std::string::npos) << "the compiler names the line:\n" << Log();
  EXPECT_NE(Pinned().find(failure), std::string::npos) << Pinned();
  EXPECT_NE(Pinned().find("tint.fx(2): error"), std::string::npos) << Pinned();
  Frames(10);
  EXPECT_NE(Pinned().find("tint.fx(2): error"), std::string::npos) << "shown until a good save";

  Save("filters/tint.fx", Tint("float4(0, 0, 1, 1)"));
  EXPECT_EQ(Middle(), 0x0000FFu);
  EXPECT_EQ(Pinned().find("tint.fx"), std::string::npos) << "nothing of the failure stays on screen:\n" << Pinned();
}

// A save whose effect still has a technique that runs reloads, and the technique it lost says why on screen.
TEST_F(ReloadTest, ATechniqueThatStopsCompilingIsShownOnScreenWhileTheOthersDraw) {
  Start("CInit(100, 0, 1)\nCAddEvent(0, 0, CLoadFX('tinted.xml'), 0)\n");
  ASSERT_EQ(Middle(), 0xFF0000u) << Log();
  Save("filters/tint.fx", Tint("float4(0, 1, 0, 1)") +
                              "float4 Broken() : COLOR0 { return Missing; }\n"
                              "technique Later { pass P { PixelShader = compile ps_2_0 Broken(); } }\n");
  EXPECT_EQ(Middle(), 0x00FF00u);
  EXPECT_NE(Log().find("Reloaded filters/tint.fx\n"), std::string::npos) << Log();
  const std::string error = "ERR: tint.fx(5): error: 'Missing' : unknown variable";
  EXPECT_NE(Log().find(error), std::string::npos) << Log();
  EXPECT_NE(Pinned().find(error), std::string::npos) << Pinned();
  EXPECT_NE(Pinned().find("ERR: tint.fx(6): error: technique 'Later' cannot run"), std::string::npos) << Pinned();
}

TEST_F(ReloadTest, AHundredReloadsLeaveDescriptorsAndMemoryAsTheyWere) {
  // The software driver's drawing threads let go of what a reload replaced in their own time, which moves the
  // heap by megabytes either way; drawing on the calling thread keeps the measure to what the player holds.
  // Blocks as large as a render target are mapped on their own, outside the heap measured here.
  setenv("LP_NUM_THREADS", "0", 1);
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  Start("CInit(100, 0, 1)\nCAddEvent(0, 0, CLoadFX('tinted.xml'), 0)\n");
  const std::string layout = "<layer><effect fxclass=\"FXColor\"/><filter name=\"tint.xml\"/></layer>";
  auto saves = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Save("filters/tint.fx", Tint(i % 2 ? "float4(0, 0, 1, 1)" : "float4(0, 1, 0, 1)"));
      Save("Layouts/tinted.xml", layout);
    }
  };
  saves(20); // fills the caches (translations, the driver's own) that later reloads find filled
  malloc_trim(0);
  const size_t descriptors = OpenDescriptors(), heap = mallinfo2().uordblks;
  const size_t textures = g_Pool->Textures.size(), shaders = g_Pool->Shaders.size();
  saves(100);
  EXPECT_EQ(Middle(), 0x0000FFu);
  malloc_trim(0);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(g_Pool->Shaders.size(), shaders);
  EXPECT_EQ(g_Pool->Textures.size(), textures) << "the rebuilt FX's target replaces the old one";
  EXPECT_EQ(Demo.Layers->Entries.size(), 1u);
  // Measured: 2 to 3 KB after the 200 reloads, log lines and the like; anything kept per reload (an effect, a
  // filter, a shader's text) would pass this bound.
  EXPECT_LT(mallinfo2().uordblks, heap + 64 * 1024) << "heap in use before: " << heap;
}

TEST_F(ReloadTest, ChangedLayoutsImagesAndScriptsTakeEffectWhereTheShowStands) {
  WritePicture("effects/pics/one.png", 0x804020);
  WriteFile("Layouts/picture.xml",
            "<layer><effect fxclass=\"FXImage\"><fxdir>pics</fxdir><fxfile>one.png</fxfile></effect></layer>");
  WriteFile("Layouts/grey.xml", "<layer><effect fxclass=\"FXColor\"><vars><effect><var><value>100</value></var>"
                                "<var><value>100</value></var><var><value>100</value></var></effect></vars>"
                                "</effect></layer>");
  Start("CInit(100, 0, 2)\nCAddEvent(0, 0, CLoadFX('picture.xml'), 0)\n");
  ASSERT_EQ(Middle(), 0x804020u) << Log();
  const float time = Demo.ShowTime();

  WritePicture("effects/pics/one.png", 0x2040C0);
  Reload("effects/pics/one.png");
  EXPECT_EQ(Middle(), 0x2040C0u) << "the image loads into its texture";

  Save("Layouts/picture.xml", "<layer><effect fxclass=\"FXColor\"/></layer>");
  EXPECT_EQ(Middle(), 0xFFFFFFu) << "the layout builds the FX again";
  EXPECT_NEAR(Demo.ShowTime(), time + 2 / 30.0f, 1e-5) << "at the time the show had";

  Save("demo.lua", "CInit(100, 0, 2)\nCAddEvent(0, 0, CLoadFX('grey.xml'), 3)\n");
  EXPECT_EQ(Middle(), 0x7F7F7Fu) << "the script ran again, and its events up to now took effect";
  EXPECT_NEAR(Demo.ShowTime(), time + 3 / 30.0f, 1e-5);
  EXPECT_EQ(Demo.Layers->Entries.size(), 1u) << "the old effects are gone";
}

TEST_F(ReloadTest, FilesThatAreNotTheShowsChangeNothing) {
  Start("CInit(100, 0, 1)\nCAddEvent(0, 0, CLoadFX('tinted.xml'), 0)\n");
  const CFX* fx = Demo.Layers->FindFX(0)->FX;
  for (const char* name : {"Log.txt", "filters/.tint.fx.swp", "filters/tint.fx~", "Layouts/4913.tmp"}) Save(name, "x");
  EXPECT_EQ(Demo.Layers->FindFX(0)->FX, fx) << "no reload of the effects";
  EXPECT_EQ(Log().find("Reload"), std::string::npos) << Log();
}

// An image under a blur keeps its filtered picture from frame to frame; a reloaded image is drawn and blurred
// again at once, and its new picture is then the one kept.
TEST_F(ReloadTest, AReloadedImageUnderAKeptBlurShowsAtOnce) {
  WritePicture("effects/pics/one.png", 0x804020);
  WriteFile("filters/blur.xml", "<filter filterclass=\"FilterBlur\"/>");
  WriteFile("Layouts/picture.xml", "<layer><effect fxclass=\"FXImage\"><fxdir>pics</fxdir><fxfile>one.png</fxfile>"
                                   "</effect><filter name=\"blur.xml\"/></layer>");
  Start("CInit(100, 0, 2)\nCAddEvent(0, 0, CLoadFX('picture.xml'), 0)\n");
  const TFXEntry* entry = Demo.Layers->Entries.at(0);
  EXPECT_TRUE(entry->KeepsFiltered) << "nothing changed since the last frame";
  const D3DCOLOR before = Middle();
  EXPECT_EQ(before, 0x804020u) << "a blur of one colour is that colour";

  WritePicture("effects/pics/one.png", 0x2040C0);
  Reload("effects/pics/one.png");
  EXPECT_EQ(Middle(), 0x2040C0u) << "the reloaded image is drawn and blurred again";
  Frames(2);
  EXPECT_TRUE(Demo.Layers->Entries.at(0)->KeepsFiltered);
  EXPECT_EQ(Middle(), 0x2040C0u);
}

// A seek or a loop builds the touched effects again from their layouts; a shader file broken meanwhile is not
// loaded into them: the last good version keeps drawing.
TEST_F(ReloadTest, SeeksAndLoopsKeepTheLastGoodShaderOfAFileThatNoLongerCompiles) {
  Start("CInit(100, 0, 1)\nCAddEvent(0, 0, CLoadFX('tinted.xml'), 0)\n");
  ASSERT_EQ(Middle(), 0xFF0000u) << Log();
  Save("filters/tint.fx", Tint("float4(0, 0, 1, 1) +"));
  ASSERT_EQ(Middle(), 0xFF0000u);
  Demo.Seek(0.25f);
  Frames(15);
  EXPECT_EQ(Middle(), 0xFF0000u) << "after a seek:\n" << Log();
  Demo.SetLoop(0.1f, 0.5f);
  Frames(40); // loops back at least once
  EXPECT_EQ(Middle(), 0xFF0000u) << "after looping back:\n" << Log();
  EXPECT_NE(Log().find("WAR: tint.fx does not load; the last good version of it keeps drawing\n"), std::string::npos)
      << Log();
  EXPECT_EQ(g_Pool->HeldShaders.size(), 0u);
}

// What the show's loading logged stays on screen, the script's error with its reason; a shader that was broken
// when the show loaded leaves the screen at its first good save.
TEST_F(ReloadTest, LoadErrorsStayOnScreenUntilTheirFileIsFixed) {
  WriteFile("filters/tint.fx", Tint("float4(0, 0, 1, 1) +"));
  Start("CInit(100, 0, 1)\nCAddEvent(0, 0, CLoadFX('tinted.xml'), 0)\nCAddEvnet(0, 0, 0, 1)\n");
  Frames(300); // ten seconds: longer than a log line stays on its own
  EXPECT_NE(Pinned().find("ERR: Can't load LUA file\n"), std::string::npos) << Pinned();
  EXPECT_NE(Pinned().find("demo.lua:3: attempt to call global 'CAddEvnet' (a nil value)\n"), std::string::npos)
      << "the reason under its ERR line:\n" << Pinned();
  EXPECT_NE(Pinned().find("tint.fx(2): error"), std::string::npos) << Pinned();

  Save("filters/tint.fx", Tint("float4(0, 1, 0, 1)"));
  EXPECT_EQ(Middle(), 0x00FF00u) << Log();
  EXPECT_EQ(Pinned().find("tint"), std::string::npos) << "the fixed shader leaves the screen:\n" << Pinned();
  EXPECT_NE(Pinned().find("CAddEvnet"), std::string::npos) << "the script is still broken:\n" << Pinned();

  Save("demo.lua", "CInit(100, 0, 1)\nCAddEvent(0, 0, CLoadFX('tinted.xml'), 0)\n");
  EXPECT_EQ(Pinned(), "") << "the fixed script leaves the screen too";
}
