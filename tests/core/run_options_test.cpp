/*
 * Checks how a command line turns into a RunOptions value or an error text. Accepted command lines
 * are parsed and their fields compared, including the defaults of options that were left out; a
 * table of refused ones is matched against fragments of the message. Every test goes through the
 * Parse helper. Some parse again and again into the same object, so they rely on each parse
 * starting from the defaults rather than adding to the previous result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/run_options.h"

namespace {

// Takes the arguments by value because it puts a program name in front, where main's argv has one.
// Unlike main's argv, the array has no null pointer after its last element, so the count alone
// marks its end.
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
  // The option counts in units of 2^20 bytes: 4096 << 20 is 4294967296. The shift is done in
  // size_t because that result does not fit a 32-bit int. 4096 is also the largest value accepted,
  // as the rejection table refuses 4097.
  EXPECT_EQ(o.SourceLimitBytes, size_t(4096) << 20);
  EXPECT_TRUE(o.Strict);
  EXPECT_TRUE(o.Verbose);

  // The same object is parsed into again. The loop, no-watch, strict and verbose settings from
  // above must be gone afterwards, which holds only if a parse resets what it does not read.
  ASSERT_TRUE(Parse({"--window"}, o, error));
  // A window counts as a chosen mode even without --mode, so both flags are set by the one option.
  EXPECT_TRUE(o.Windowed && o.ModeGiven);
  EXPECT_EQ(o.Width, 640) << "the dialog's default resolution";
  EXPECT_EQ(o.Fps, 0) << "real time without capture";
  EXPECT_FALSE(o.LoopGiven || o.NoWatch) << "no loop, and a window watches its show";
  EXPECT_DOUBLE_EQ(o.ScriptBudget, 10) << "the script may load for ten seconds by default";
  EXPECT_FALSE(o.Strict || o.Verbose || o.Version);
  EXPECT_FALSE(o.RangeGiven || o.ListFeedback);
  EXPECT_DOUBLE_EQ(o.PrerollLimit, 10) << "a range draws at most ten seconds before it by default";

  // The upper-case ending matters: a range is refused for a .mp4 capture with a hint to name it
  // .mkv, and that comparison must ignore case.
  ASSERT_TRUE(Parse({"--capture", "chunk.MKV", "--fps", "25", "--range", "100", "199", "--preroll-limit", "2.5"}, o,
                    error))
      << error;
  EXPECT_TRUE(o.RangeGiven);
  EXPECT_EQ(o.RangeFirst, 100);
  EXPECT_EQ(o.RangeLast, 199);
  EXPECT_DOUBLE_EQ(o.PrerollLimit, 2.5);
  ASSERT_TRUE(Parse({"--list-feedback"}, o, error)) << error;
  // Headless is switched on by --list-feedback itself; it was not on the command line.
  EXPECT_TRUE(o.ListFeedback && o.Headless) << "listing draws nothing";
  EXPECT_EQ(o.Fps, 60) << "the frames are counted at the capture's default rate";

  ASSERT_TRUE(Parse({"--version"}, o, error));
  EXPECT_TRUE(o.Version);
}

// Covers malformed numbers, values out of range, missing values and options that need one another.
// NaN has its own rows because it compares false with every number, so a plain "less than the
// minimum" test would let it through. The --loop and --range rows also check the order of the two
// values and the absence of the second.
TEST(RunOptions, RejectsWhatItDoesNotUnderstand) {
  struct Case {
    std::vector<const char*> Args;
    // A fragment that must occur in the error, not the whole text; some rows therefore stop before
    // the quoted value.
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
      {{"--freeframe-time-limit", "0"}, "bad --freeframe-time-limit '0'"},
      {{"--freeframe-time-limit", "nan"}, "bad --freeframe-time-limit 'nan'"},
      {{"--source-limit", "4097"}, "bad --source-limit '4097'"},
      {{"--source-limit", "0"}, "bad --source-limit '0'"},
      {{"--fullscreen"}, "unknown option '--fullscreen'"},
      {{"--loop", "3", "1"}, "bad --loop '3' '1'"},
      {{"--loop", "1", "x"}, "bad --loop"},
      {{"--loop", "1"}, "--loop needs a value"},
      {{"a", "b"}, "more than one show folder"},
      {{"--range", "0", "9"}, "--range needs --capture"},
      {{"--capture", "c.mp4", "--range", "0", "9"}, "name it .mkv"},
      {{"--capture", "f", "--range", "5", "4"}, "bad --range '5' '4'"},
      {{"--capture", "f", "--range", "-1", "4"}, "bad --range"},
      {{"--capture", "f", "--range", "1.5", "4"}, "bad --range"},
      {{"--capture", "f", "--range", "1"}, "--range needs a value"},
      {{"--preroll-limit", "-1"}, "bad --preroll-limit '-1'"},
      {{"--osc", "nine"}, "bad --osc 'nine'"},
      {{"--osc", "70000"}, "bad --osc '70000'"},
      {{"--osc", ":9000"}, "bad --osc ':9000'"},
      {{"--osc"}, "--osc needs a value"},
      {{"--osc-record"}, "--osc-record needs a value"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that a message left by an earlier row cannot satisfy the search
    // below.
    RunOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.Args, o, error)) << c.Message;
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
  }
}

TEST(RunOptions, FreeframePluginsRunInWorkersWithATimeLimitUnlessAsked) {
  RunOptions o;
  std::string error;
  // An empty list still passes the program name; running without any argument is valid.
  ASSERT_TRUE(Parse({}, o, error)) << error;
  EXPECT_FALSE(o.FreeframeInProcess);
  EXPECT_DOUBLE_EQ(o.FreeframeTimeLimit, 2.0);
  // The two options are independent: running in process does not discard the limit that was given.
  ASSERT_TRUE(Parse({"--freeframe-time-limit", "0.25", "--freeframe-in-process"}, o, error)) << error;
  EXPECT_TRUE(o.FreeframeInProcess);
  EXPECT_DOUBLE_EQ(o.FreeframeTimeLimit, 0.25);
}

// OSC listens on this machine only unless a host is named; a live input's device name is optional, so the show
// folder after it stays the show folder.
TEST(RunOptions, ReadsTheLivePerformanceOptions) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--osc", "9000", "--osc-record", "perf.osc", "--osc-replay", "old.osc"}, o, error)) << error;
  EXPECT_EQ(o.OscHost, "127.0.0.1");
  EXPECT_EQ(o.OscPort, 9000);
  EXPECT_EQ(o.OscRecord, "perf.osc");
  EXPECT_EQ(o.OscReplay, "old.osc");
  EXPECT_FALSE(o.AudioIn);
  // A bare port keeps the local host. In "[::1]:7000" the brackets separate the colons of the IPv6
  // address from the one before the port, and they are not part of the resulting host "::1".
  const struct {
    const char* Address;
    const char* Host;
    int Port;
  } addresses[] = {{"0", "127.0.0.1", 0}, {"0.0.0.0:9000", "0.0.0.0", 9000}, {"[::1]:7000", "::1", 7000},
                   {"stage.local:8000", "stage.local", 8000}};
  for (const auto& a : addresses) {
    ASSERT_TRUE(Parse({"--osc", a.Address}, o, error)) << a.Address << ": " << error;
    EXPECT_EQ(o.OscHost, a.Host) << a.Address;
    EXPECT_EQ(o.OscPort, a.Port) << a.Address;
  }
  ASSERT_TRUE(Parse({}, o, error));
  // Absence is -1 rather than 0, because "--osc 0" is accepted and stored as port 0.
  EXPECT_EQ(o.OscPort, -1) << "no OSC unless asked for";

  // The current folder exists wherever the test is run, so the word after --audio-in must be read
  // as the show folder. The parse thus depends on the file system, not only on the text.
  const std::string here = ".";
  ASSERT_TRUE(Parse({"--audio-in", here.c_str()}, o, error)) << error;
  EXPECT_TRUE(o.AudioIn);
  EXPECT_EQ(o.AudioInDevice, "") << "an existing folder after it is the show";
  EXPECT_EQ(o.ShowDir, ".");
  // No folder of this name is expected in the working directory, so the same position now holds a
  // device name.
  ASSERT_TRUE(Parse({"--audio-in", "Line In", "--audio-in-plays-music"}, o, error)) << error;
  EXPECT_EQ(o.AudioInDevice, "Line In");
  EXPECT_TRUE(o.AudioInPlaysMusic);
  // An argument that is itself an option is not taken as the device name, and it still has its own
  // effect.
  ASSERT_TRUE(Parse({"--audio-in", "--window"}, o, error)) << error;
  EXPECT_EQ(o.AudioInDevice, "");
  EXPECT_TRUE(o.Windowed);
  // The word "default" is stored as an empty name, the same as giving no device at all.
  ASSERT_TRUE(Parse({"--audio-in", "default"}, o, error)) << error;
  EXPECT_EQ(o.AudioInDevice, "");
}
