// The lines drawn over the picture: recent errors and warnings for a while, pinned failures until unpinned.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>

#include "core/screen_messages.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::deque<std::string>;

} // namespace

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
  messages.BeginCapture();
  messages.Add("ERR: Can't load D3D Effect file tint.fx\n", now);
  messages.Add("tint.fx(2): error: ';' : Expected \n", now);
  const std::string reasons = messages.EndCapture();
  messages.Pin("/show/filters/tint.fx", "ERR: Can't reload tint.fx\n" + reasons);
  EXPECT_EQ(messages.Lines(now + 1min), (Lines{"ERR: Can't reload tint.fx", "ERR: Can't load D3D Effect file tint.fx",
                                               "tint.fx(2): error: ';' : Expected "}));
  messages.Add("ERR: Can't load D3D Effect file tint.fx\n", now + 1min);
  messages.Add("ERR: another file\n", now + 1min);
  EXPECT_EQ(messages.Lines(now + 1min).size(), 4u) << "the pinned lines once, then the other line";
  messages.Unpin("/show/filters/tint.fx");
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
  messages.Add("ERR: Can't reload filters/tint.fx, the last good version stays\n", now);
  messages.Pin("/show/filters/tint.fx", "ERR: Can't reload filters/tint.fx, the last good version stays\n" + reasons);
  messages.Unpin("/show/filters/tint.fx");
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
