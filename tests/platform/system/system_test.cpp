/*
 * Exercises Windows-style system calls on Linux: file lookup by Windows names, library loading,
 * the performance counter and headless OpenGL contexts. The file tests work on a small mixed-case
 * tree in a scratch folder, which is the working directory, so their relative paths resolve there.
 * Tests that depend on the machine, such as on the place of libm or on a Mesa driver, skip when it
 * is absent.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/system/clock.h"
#include "platform/system/current_directory.h"
#include "platform/system/data_path.h"
#include "platform/system/dynamic_library.h"
#include "platform/system/gl_context.h"
#include "platform/system/readable_file.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder that is the working directory for the test's lifetime, holding one effect.
class ScratchDir : public ScratchDirTest {
 protected:
  ScratchDir() : ScratchDirTest("vexa_system_") {}
  void SetUp() override {
    // Comes first because Root is used right after it.
    ScratchDirTest::SetUp();
    fs::create_directories(Root / "Effects" / "Glow");
    // The mixed case matters: the tests ask for this file in other spellings. The temporary stream
    // closes at the end of the statement, so the file is complete before a test reads it.
    std::ofstream(Root / "Effects" / "Glow" / "Glow.XML") << "<fx/>";
  }
};

} // namespace

TEST_F(ScratchDir, DataPathsMatchWindowsNames) {
  struct Case {
    const char* Given;
    const char* Expected;
  } cases[] = {
      {"Effects/Glow/Glow.XML", "Effects/Glow/Glow.XML"},   // exact
      {"effects\\glow\\glow.xml", "Effects/Glow/Glow.XML"}, // backslashes and case
      {"EFFECTS/Glow/glow.xml", "Effects/Glow/Glow.XML"},
      {"./effects/GLOW", "./Effects/Glow"},
      {"effects\\missing\\glow.xml", "Effects/missing/glow.xml"}, // the rest is kept as given
      {"", ""},
  };
  // Names are corrected one path component at a time: "effects" becomes "Effects" even when the
  // next folder is missing. From there on only the backslashes change.
  for (const Case& c : cases) EXPECT_EQ(ResolveDataPath(c.Given), c.Expected) << c.Given;
}

// A named pipe given as a picture blocked the loader until a signal came; /dev/zero as a shader grew to gigabytes.
TEST_F(ScratchDir, OnlyRegularFilesWithinTheLimitAreRead) {
  // Nothing ever writes to this pipe, so an ordinary open for reading would wait for a writer.
  ASSERT_EQ(mkfifo("pipe.png", 0600), 0);
  // 100 and 101 bytes lie on either side of the limit used below: a file of exactly the limit is
  // still read.
  std::ofstream("limit.fx") << std::string(100, 'x');
  std::ofstream("past.fx") << std::string(101, 'x');
  struct Case {
    const char* Path;
    // 0 means no limit, as the last row shows with the file that was refused at 100.
    size_t Limit;
    // Empty when the file may be read.
    std::string Refusal;
  } cases[] = {
      {"Effects/Glow/Glow.XML", 0, ""},
      {"missing.png", 0, ""}, // opening it fails as it always did
      {"pipe.png", 0, "not a regular file"},
      {"/dev/zero", 0, "not a regular file"},
      {"Effects", 0, "not a regular file"},
      {"limit.fx", 100, ""},
      {"past.fx", 100, "larger than the limit of 100 bytes (vexa --source-limit)"},
      {"past.fx", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadRefusal(c.Path, c.Limit), c.Refusal) << c.Path;
  // The name must first be matched to pipe.png and the refusal applied to that. A failure here may
  // show as a hang.
  EXPECT_EQ(OpenDataFile("PIPE.PNG", "rb"), nullptr) << "refused without blocking";
  EXPECT_EQ(OpenDataFile("/dev/zero", "rb"), nullptr);
}

TEST_F(ScratchDir, OpenDataFileAndChangeDirectoryIgnoreCase) {
  std::FILE* file = OpenDataFile("EFFECTS\\GLOW\\GLOW.XML", "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(OpenDataFile("effects/nothing.xml", "rb"), nullptr);

  ASSERT_TRUE(SetCurrentDirectoryA("effects\\glow"));
  char cwd[260];
  ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  // The working directory is reported with symbolic links resolved, so the expected path is made
  // canonical too.
  EXPECT_EQ(fs::path(cwd), fs::canonical(Root / "Effects" / "Glow"));
  EXPECT_FALSE(SetCurrentDirectoryA("nowhere"));
}

TEST(DynamicLibrary, WindowsNamesLoadSharedObjects) {
  // Only a .dll ending in any case is replaced; folders, backslashes and other endings stay as
  // they are.
  EXPECT_EQ(SharedLibraryName("tegula.dll"), "tegula.so");
  EXPECT_EQ(SharedLibraryName("plugins\\Mosaic.DLL"), "plugins\\Mosaic.so");
  EXPECT_EQ(SharedLibraryName("libx.so"), "libx.so");
  EXPECT_EQ(LoadLibraryA("no_such_plugin.dll"), nullptr);
  // The message names the .so, which shows that the translated name was the one tried.
  EXPECT_NE(DynamicLibraryError().find("no_such_plugin.so"), std::string::npos);

  HMODULE libm = LoadLibraryA("/lib/x86_64-linux-gnu/libm.so.6");
  if (!libm) GTEST_SKIP() << "libm not at its Debian path: " << DynamicLibraryError();
  EXPECT_NE(GetProcAddress(libm, "cos"), nullptr);
  EXPECT_EQ(GetProcAddress(libm, "no_such_symbol"), nullptr);
  EXPECT_TRUE(FreeLibrary(libm));
}

TEST(Clock, PerformanceCounterAdvancesInNanoseconds) {
  LARGE_INTEGER frequency, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  // Not strictly greater, since two quick readings may be equal.
  EXPECT_GE(b.QuadPart, a.QuadPart);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(GLContext, HeadlessContextRendersIntoAFramebuffer) {
  std::unique_ptr<GLContext> gl = GLContext::CreateHeadless();
  ASSERT_NE(gl, nullptr);
  EXPECT_TRUE(gl->IsHeadless());
  // epoxy gives ten times the major version plus the minor, so 33 is OpenGL 3.3. It needs a
  // current context, which CreateHeadless has to leave behind.
  EXPECT_GE(epoxy_gl_version(), 33);

  GLuint texture, framebuffer;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Drawing goes into a texture, so the test does not need a window's framebuffer.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4];
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  // 0.5 x 255 = 127.5 may be rounded either way.
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

TEST(GLContext, TheDriverStaysLoadedAfterTheLastHeadlessContextEnds) {
  std::unique_ptr<GLContext> gl = GLContext::CreateHeadless();
  ASSERT_NE(gl, nullptr);
  // Taken while the context is alive, as the list to compare with after it is gone.
  std::vector<std::string> whileOpen = LoadedMesaDrivers();
  if (whileOpen.empty()) GTEST_SKIP() << "the EGL implementation here does not use a Mesa driver";
  // Ends the context; an unloaded driver would then be missing from the second list.
  gl.reset();
  EXPECT_EQ(LoadedMesaDrivers(), whileOpen);
}
