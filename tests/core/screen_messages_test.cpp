// The lines drawn over the picture: recent errors and warnings for a while, pinned failures until unpinned.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>

#include "core/screen_messages.h"
#include "layer_fixture.h"
#include "render/font.h"
#include "render/renderer.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::deque<std::string>;

} // namespace

// Times are passed in, so nothing has to wait. At 8.5 s the first error is 8.5 s old and gone,
// while the warning, added a second later, is 7.5 s old and still shown; at 10 s it has gone too.
// The trace line has neither the ERR nor the WAR prefix and does not appear even at 2 s.
TEST(ScreenMessages, ErrorsAndWarningsShowForSomeSecondsAndTraceLinesNever) {
  CScreenMessages messages;
  const auto now = CScreenMessages::TClock::now();
  messages.Add("Event Duration 2.000000\n", now);
  messages.Add("ERR: Can't load FX Layouts\\missing.xml\n", now);
  messages.Add("WAR: CInit declares -1 effects, taking 0\n", now + 1s);
  EXPECT_EQ(messages.Lines(now + 2s),
            (Lines{"ERR: Can't load FX Layouts\\missing.xml", "WAR: CInit declares -1 effects, taking 0"}));
  EXPECT_EQ(messages.Lines(now + 8500ms), (Lines{"WAR: CInit declares -1 effects, taking 0"}));
  EXPECT_TRUE(messages.Lines(now + 10s).empty());
}

TEST(ScreenMessages, APinnedFailureStaysUntilUnpinnedAndIsNotRepeated) {
  CScreenMessages messages;
  const auto now = CScreenMessages::TClock::now();
  // The capture collects the compiler's line as well, which has no ERR prefix and would not be
  // shown by itself.
  messages.BeginCapture();
  messages.Add("ERR: Can't load D3D Effect file tint.fx\n", now);
  messages.Add("tint.fx(2): error: ';' : Expected \n", now);
  const std::string reasons = messages.EndCapture();
  messages.Pin("/show/filters/tint.fx", "ERR: Can't reload tint.fx\n" + reasons);
  EXPECT_EQ(messages.Lines(now + 1min), (Lines{"ERR: Can't reload tint.fx", "ERR: Can't load D3D Effect file tint.fx",
                                               "tint.fx(2): error: ';' : Expected "}));
  // This repeats a pinned line, so the list has three pinned lines plus the other error, not five.
  messages.Add("ERR: Can't load D3D Effect file tint.fx\n", now + 1min);
  messages.Add("ERR: another file\n", now + 1min);
  EXPECT_EQ(messages.Lines(now + 1min).size(), 4u) << "the pinned lines once, then the other line";
  messages.Unpin("/show/filters/tint.fx");
  // The repeated line was only hidden behind the pin. It was added after pinning and is still
  // recent, so it shows again.
  EXPECT_EQ(messages.Lines(now + 1min), (Lines{"ERR: Can't load D3D Effect file tint.fx", "ERR: another file"}));
}

// A reload logs its failure, then pins it; once the file is fixed nothing of the failure is left on screen.
TEST(ScreenMessages, AFixedFileLeavesNoErrorOnScreen) {
  CScreenMessages messages;
  const auto now = CScreenMessages::TClock::now();
  messages.Add("WAR: an older warning\n", now);
  messages.BeginCapture();
  messages.Add("ERR: Can't load D3D Effect file tint.fx\n", now);
  messages.Add("tint.fx(2): error: ';' : Expected \n", now);
  const std::string reasons = messages.EndCapture();
  // Logged after the capture has ended, so this line reaches the recent list in the ordinary way,
  // and the pinned text has to repeat it in front of the reasons.
  messages.Add("ERR: Can't reload filters/tint.fx, the last good version stays\n", now);
  messages.Pin("/show/filters/tint.fx", "ERR: Can't reload filters/tint.fx, the last good version stays\n" + reasons);
  messages.Unpin("/show/filters/tint.fx");
  // One second is well within the time recent errors stay, so the failure's lines are gone because
  // they were pinned and unpinned, not because they expired. The unrelated warning must survive.
  EXPECT_EQ(messages.Lines(now + 1s), (Lines{"WAR: an older warning"}));
}

TEST(ScreenMessages, TheStatusLineShowsForAFewSecondsAndIsNotALogLine) {
  CScreenMessages messages;
  const auto before = CScreenMessages::TClock::now();
  messages.ShowStatus("OSC 127.0.0.1:9000  /vexa/fx/0/alpha ,f 0.5");
  EXPECT_EQ(messages.Status(before + 1s), "OSC 127.0.0.1:9000  /vexa/fx/0/alpha ,f 0.5");
  EXPECT_TRUE(messages.Lines(before + 1s).empty());
  EXPECT_EQ(messages.Status(before + 10s), "");
  messages.ShowStatus("OSC 127.0.0.1:9000  /vexa/stop ,");
  messages.Clear();
  EXPECT_EQ(messages.Status(CScreenMessages::TClock::now()), "");
}

namespace {

// The messages drawn over a white picture by the layer stack, as a window shows them.
class ScreenMessagesDrawnTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    Layers.Font = new CFont();
    ASSERT_TRUE(Layers.Font->Create("Arial", 24, false, false));
    ASSERT_EQ(Load("fxclass=\"FXColor\"", "<vars><effect><var><value>200</value></var><var><value>200</value></var>"
                                           "<var><value>200</value></var></effect></vars>"),
              0);
    Layers.ShowFX(0, 0);
    g_ScreenMessages.Clear();
    g_ScreenMessages.Visible = true;
  }
  void TearDown() override {
    g_ScreenMessages.Visible = false;
    g_ScreenMessages.Clear();
    delete Layers.Font; // the stack frees its font only when it opened itself
    Layers.Font = nullptr;
    LayerTest::TearDown();
  }
  // Pixels of the band of message line n (22 pixels from y 50), left of x 400, that are dark, and that are red.
  std::pair<int, int> DarkAndRed(int n) {
    const std::vector<D3DCOLOR> pixels = ReadPixels(g_Renderer.BackBuffer, 640, 480);
    if (pixels.size() != 640u * 480u) return {-1, -1};
    int dark = 0, red = 0;
    for (int y = 50 + 22 * n + 2; y < 50 + 22 * n + 20; ++y)
      for (int x = 0; x < 400; ++x) {
        const D3DCOLOR c = pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
        const int r = (c >> 16) & 255, g = (c >> 8) & 255;
        dark += r < 100 && g < 100;
        red += r > 150 && g < 120;
      }
    return {dark, red};
  }
};

} // namespace

// Each line sits on a dark band over a white picture, and every glyph shows, also those first met in a later frame.
TEST_F(ScreenMessagesDrawnTest, LinesAreReadableOverAWhitePicture) {
  const auto now = CScreenMessages::TClock::now();
  g_ScreenMessages.Add("ERR: aaa\n", now);
  Frame(0.5f);
  Frame(0.6f);
  const auto [dark0, red0] = DarkAndRed(0);
  EXPECT_GT(dark0, 300) << "a dark band behind the first line";
  EXPECT_GT(red0, 30) << "its red text";
  g_ScreenMessages.Add("ERR: bdkq\n", now);
  Frame(0.7f);
  Frame(0.8f);
  const auto [dark1, red1] = DarkAndRed(1);
  EXPECT_GT(dark1, 300);
  EXPECT_GT(red1, 30) << "glyphs new to a later frame are drawn too";
  EXPECT_EQ(DarkAndRed(2), std::make_pair(0, 0)) << "no band below the last line";
}

// Lines drawn in one frame, each of glyphs the lines before it did not have.
TEST_F(ScreenMessagesDrawnTest, GlyphsNewToALaterLineOfTheSameFrameAreDrawn) {
  g_ScreenMessages.Pin("a file", "ERR:\nbdkq\nwxyz\n");
  Frame(0.5f);
  for (int n = 0; n < 3; ++n) EXPECT_GT(DarkAndRed(n).second, 30) << "line " << n;
}
