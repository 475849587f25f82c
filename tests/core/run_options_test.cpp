#include <gtest/gtest.h>

#include <vector>

#include "core/run_options.h"

namespace {

bool Parse(std::vector<const char*> args, RunOptions& options, std::string& error) {
  args.insert(args.begin(), "vexa");
  return ParseRunOptions(static_cast<int>(args.size()), args.data(), options, error);
}

} // namespace

TEST(RunOptions, ReadsEveryOption) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"shows/demo", "--mode", "320x240", "--headless", "--frames", "3", "--start", "1.5", "--end", "9",
                     "--capture", "out/frames", "--loop", "2", "4.5", "--no-watch", "--script-budget", "0.5",
                     "--source-limit", "4096", "--strict", "--verbose"},
                    o, error))
      << error;
  EXPECT_EQ(o.ShowDir, "shows/demo");
  EXPECT_TRUE(o.ModeGiven);
  EXPECT_EQ(o.Width, 320);
  EXPECT_EQ(o.Height, 240);
  EXPECT_TRUE(o.Headless);
  EXPECT_FALSE(o.Windowed);
  EXPECT_EQ(o.Frames, 3);
  EXPECT_TRUE(o.StartGiven);
  EXPECT_FLOAT_EQ(o.Start, 1.5f);
  EXPECT_FLOAT_EQ(o.End, 9.0f);
  EXPECT_EQ(o.Capture, "out/frames");
  EXPECT_TRUE(o.LoopGiven);
  EXPECT_FLOAT_EQ(o.LoopFrom, 2.0f);
  EXPECT_FLOAT_EQ(o.LoopTo, 4.5f);
  EXPECT_TRUE(o.NoWatch);
  EXPECT_EQ(o.Fps, 60) << "capturing defaults to 60 frames per second";
  EXPECT_DOUBLE_EQ(o.ScriptBudget, 0.5);
  EXPECT_EQ(o.SourceLimitBytes, size_t(4096) << 20);
  EXPECT_TRUE(o.Strict);
  EXPECT_TRUE(o.Verbose);

  ASSERT_TRUE(Parse({"--window"}, o, error));
  EXPECT_TRUE(o.Windowed && o.ModeGiven);
  EXPECT_EQ(o.Width, 640) << "the dialog's default resolution";
  EXPECT_EQ(o.Fps, 0) << "real time without capture";
  EXPECT_FALSE(o.LoopGiven || o.NoWatch) << "no loop, and a window watches its show";
  EXPECT_DOUBLE_EQ(o.ScriptBudget, 10) << "the script may load for ten seconds by default";
  EXPECT_FALSE(o.Strict || o.Verbose);
}

TEST(RunOptions, RejectsWhatItDoesNotUnderstand) {
  struct Case {
    std::vector<const char*> Args;
    const char* Message;
  } cases[] = {
      {{"--mode", "800"}, "bad --mode '800'"},
      {{"--mode", "800x600x3"}, "bad --mode"},
      {{"--mode", "0x0"}, "bad --mode"},
      {{"--mode"}, "--mode needs a value"},
      {{"--fps", "0"}, "bad --fps"},
      {{"--frames", "2.5"}, "bad --frames"},
      {{"--end", "soon"}, "bad --end 'soon'"},
      {{"--start", "inf"}, "bad --start 'inf'"},
      {{"--start", "nan"}, "bad --start 'nan'"},
      {{"--fps", "nan"}, "bad --fps 'nan'"},
      {{"--frames", "inf"}, "bad --frames 'inf'"},
      {{"--loop", "0", "inf"}, "bad --loop '0' 'inf'"},
      {{"--script-budget", "-1"}, "bad --script-budget '-1'"},
      {{"--script-budget", "nan"}, "bad --script-budget 'nan'"},
      {{"--source-limit", "4097"}, "bad --source-limit '4097'"},
      {{"--source-limit", "0"}, "bad --source-limit '0'"},
      {{"--fullscreen"}, "unknown option '--fullscreen'"},
      {{"--loop", "3", "1"}, "bad --loop '3' '1'"},
      {{"--loop", "1", "x"}, "bad --loop"},
      {{"--loop", "1"}, "--loop needs a value"},
      {{"a", "b"}, "more than one show folder"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.Args, o, error)) << c.Message;
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
  }
}
