// A recorded performance is text a person can edit: every message written reads back to the very values sent,
// and a line that is no record says why.
#include <gtest/gtest.h>

#include "core/osc_recording.h"

namespace {

// The value is held as a double whatever the type letter, so a caller wanting an 'f' rounds it to
// float first.
OscArgument Number(char type, double value) {
  OscArgument argument;
  argument.Type = type;
  argument.Number = value;
  return argument;
}

OscArgument Text(const std::string& text) {
  OscArgument argument;
  argument.Type = 's';
  argument.Text = text;
  return argument;
}

TEST(OscRecording, EveryArgumentReadsBackToTheValueSent) {
  TOscRecord record;
  record.Frame = 1234;
  // Compared with exact equality below, so the text must carry enough digits to give back the same
  // float.
  record.Time = 41.1333351f;
  record.Message.Address = "/vexa/fx/logo/var";
  // The 'f' and the 'd' hold different doubles, since 0.1 rounded to float and widened again is
  // about 0.100000001, and each must come back as its own. 1e15 is below 2^53, so a double holds
  // it exactly. The texts try the quoting: inner quotes, a backslash, spaces, and an empty text
  // that must still count as an argument.
  record.Message.Arguments = {Number('i', -7),         Number('f', static_cast<float>(0.1)), Number('d', 0.1),
                              Number('h', 1e15),       Number('T', 1),                       Number('F', 0),
                              Text("a \"quoted\" \\ name"), Text("")};
  // One letter for each argument, in the same order; the comma before the letters belongs only to
  // the written line.
  record.Message.Types = "ifdhTFss";
  const std::string line = FormatOscRecord(record);
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  TOscRecord read;
  std::string reason;
  ASSERT_TRUE(ParseOscRecord(line, read, reason)) << line << ": " << reason;
  EXPECT_EQ(read.Frame, record.Frame);
  EXPECT_EQ(read.Time, record.Time);
  EXPECT_EQ(read.Message.Address, record.Message.Address);
  EXPECT_EQ(read.Message.Types, record.Message.Types);
  // Stops the test on a mismatch, because the loop indexes both lists by the same i.
  ASSERT_EQ(read.Message.Arguments.size(), record.Message.Arguments.size());
  for (size_t i = 0; i < read.Message.Arguments.size(); ++i) {
    EXPECT_EQ(read.Message.Arguments[i].Type, record.Message.Arguments[i].Type) << i;
    EXPECT_EQ(read.Message.Arguments[i].Number, record.Message.Arguments[i].Number) << i;
    EXPECT_EQ(read.Message.Arguments[i].Text, record.Message.Arguments[i].Text) << i;
  }
}

TEST(OscRecording, LinesThatAreNoRecordSayWhy) {
  const struct {
    const char* Line;
    bool Reason; // comments and blank lines are no records, without a reason
  } cases[] = {
      {"", false},
      {"# a comment", false},
      {"x 0.5 /vexa/stop ,", true},
      {"-1 0.5 /vexa/stop ,", true},
      {"3 nan /vexa/stop ,", true},
      {"3 0.5 vexa/stop ,", true},
      {"3 0.5 /vexa/stop", true},
      {"3 0.5 /vexa/fx/0/alpha ,f", true},
      {"3 0.5 /vexa/fx/0/alpha ,f half", true},
      {"3 0.5 /vexa/fx/0/filter ,s glow.xml", true},
      {"3 0.5 /vexa/fx/0/filter ,s \"glow.xml", true},
      {"3 0.5 /vexa/fx/0/alpha ,f 0.5 0.6", true},
      {"3 0.5 /vexa/fx/0/show ,b 1", true},
  };
  for (const auto& c : cases) {
    TOscRecord record;
    // For the blank line and the comment the parser must clear this text, or the check below sees
    // a reason where none belongs.
    std::string reason = "unset";
    EXPECT_FALSE(ParseOscRecord(c.Line, record, reason)) << c.Line;
    EXPECT_EQ(!reason.empty(), c.Reason) << c.Line << ": " << reason;
  }
}

TEST(OscRecording, TheHeaderStatesTheRate) {
  // Starts at a value no header here states, so the first check proves that the parser wrote the
  // rate.
  double fps = -1;
  ASSERT_TRUE(ParseOscRecordingHeader(FormatOscRecordingHeader(29.97), fps));
  EXPECT_EQ(fps, 29.97);
  ASSERT_TRUE(ParseOscRecordingHeader(FormatOscRecordingHeader(0), fps));
  // A rate of 0 is a valid header, and it must replace the 29.97 left from before.
  EXPECT_EQ(fps, 0);
  EXPECT_FALSE(ParseOscRecordingHeader("# fps fast", fps));
  EXPECT_FALSE(ParseOscRecordingHeader("# something else", fps));
}

} // namespace
