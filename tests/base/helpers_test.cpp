/*
 * Holds the base helpers for text, XML, logging, folders and files to exact results and messages.
 * Tests that touch the disk build on InScratchDir and can use bare relative names, since each runs
 * in a working folder of its own. The numeric locale, the log and the directory stack belong to
 * the whole process, so a test that changes the locale or the stack restores it at its end, and
 * TearDown closes a log left open.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <clocale>
#include <filesystem>
#include <fstream>

#include "base/directory_stack.h"
#include "base/file.h"
#include "base/log.h"
#include "base/text.h"
#include "base/xml_document.h"
#include "base/xml_read.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a scratch working directory; the log is closed before the folder goes.
class InScratchDir : public ScratchDirTest {
 protected:
  InScratchDir() : ScratchDirTest("vexa_base_") {}
  void TearDown() override {
    // Also runs after tests that closed the log themselves or never opened one, so LogClose must
    // accept being called with no log open.
    LogClose();
    ScratchDirTest::TearDown();
  }
};

} // namespace

// The same table is run under a point locale and, where one is installed, a comma locale: the text
// decides the separator, not the locale. Text without a number reads as 0.
TEST(ParseFloat, AcceptsPointAndCommaUnderEitherLocale) {
  struct Case {
    const char* Text;
    float Expected;
  } cases[] = {{"1,5", 1.5f}, {"1.5", 1.5f}, {"0,25", 0.25f}, {"2", 2.0f}, {"-3.75", -3.75f}, {"abc", 0.0f}, {"", 0.0f}};

  // The flag reflects the locale at the moment of this call, so the call is repeated after each
  // change of locale.
  DetectDecimalSeparator();
  EXPECT_FALSE(DecimalCommaLocale) << "the C locale reads '.'";
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ParseFloat(c.Text), c.Expected) << c.Text;

  const char* comma = nullptr;
  // setlocale returns null and changes nothing for a locale that is not installed, so the first
  // name that succeeds is also the one left active.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
  DetectDecimalSeparator();
  EXPECT_TRUE(DecimalCommaLocale);
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ParseFloat(c.Text), c.Expected) << c.Text << " under " << comma;
  // The locale holds for the whole process; left on a comma, it would reach the tests that run
  // after this one.
  std::setlocale(LC_NUMERIC, "C");
  DetectDecimalSeparator();
}

// Answers like strcmp: 0 means equal, so the result must not be used as a truth value. A null
// second string counts as different.
TEST(StrEqualNoCase, IgnoresCaseOnly) {
  EXPECT_EQ(StrEqualNoCase("FilterBasic", "filterbasic"), 0);
  EXPECT_NE(StrEqualNoCase("Filter", "Filters"), 0);
  EXPECT_NE(StrEqualNoCase("a", nullptr), 0);
}

// The element readers fall back for a missing element and for one without text, the attribute
// readers only for a missing attribute. Where a value is stored, the fallback differs from it, so
// a reader that wrongly fell back would show.
TEST(XmlReaders, DefaultsOnlyWhenAbsent) {
  XmlDocument doc;
  doc.ParseText(
      "<fx><name>Glow</name><speed>0,5</speed><alpha></alpha><time/><layer>3</layer><on>1</on><off>0</off>"
      "<var id=\"7\" label=\"\" kind=\"slider\"/><var/><var/></fx>");
  ASSERT_FALSE(doc.Error()) << doc.Reason();
  const tinyxml2::XMLElement* fx = doc.RootElement();

  EXPECT_STREQ(XmlGetText(fx, "name", "none"), "Glow");
  EXPECT_STREQ(XmlGetText(fx, "missing", "none"), "none");
  EXPECT_STREQ(XmlGetText(fx, "alpha", "none"), "none") << "an empty element has no content";
  EXPECT_FLOAT_EQ(XmlGetFloat(fx, "speed", 9.0f), 0.5f);
  EXPECT_FLOAT_EQ(XmlGetFloat(fx, "alpha", 9.0f), 9.0f);
  EXPECT_FLOAT_EQ(XmlGetFloat(fx, "time", 9.0f), 9.0f) << "self-closing";
  EXPECT_EQ(XmlGetInt(fx, "layer", -1), 3);
  EXPECT_EQ(XmlGetInt(fx, "missing", -1), -1);
  EXPECT_TRUE(XmlGetBool(fx, "on", false));
  EXPECT_FALSE(XmlGetBool(fx, "off", true));
  EXPECT_TRUE(XmlGetBool(fx, "missing", true));

  // The first var carries the attributes; the two bare ones after it are there for the count of 3.
  const tinyxml2::XMLElement* var = fx->FirstChildElement("var");
  EXPECT_STREQ(XmlGetAttr(var, "label", "default"), "") << "present but empty is not absent";
  EXPECT_STREQ(XmlGetAttr(var, "kind", "default"), "slider");
  EXPECT_STREQ(XmlGetAttr(var, "missing", "default"), "default");
  EXPECT_EQ(XmlGetAttrInt(var, "id", -1), 7);
  EXPECT_EQ(XmlGetAttrInt(var, "missing", -1), -1);
  EXPECT_EQ(XmlCount(fx, "var"), 3);
  EXPECT_EQ(XmlCount(fx, "nothing"), 0);
}

// 4294967297 is 2^32 + 1, so keeping only its low 32 bits would give a plausible 1; the readers
// must stop at INT_MAX instead.
TEST(XmlReaders, IntegersPastIntsRangeHoldAtItsEnds) {
  XmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<fx big=\"99999999999\"><huge>4294967297</huge><low>-99999999999</low><x>12ab</x></fx>"));
  const tinyxml2::XMLElement* fx = doc.RootElement();
  EXPECT_EQ(XmlGetInt(fx, "huge", 0), INT_MAX) << "as the Windows C library reads it, not wrapped to 1";
  EXPECT_EQ(XmlGetInt(fx, "low", 0), INT_MIN);
  EXPECT_EQ(XmlGetInt(fx, "x", 0), 12) << "digits up to the first other character";
  EXPECT_EQ(XmlGetAttrInt(fx, "big", 0), INT_MAX);
}

// White space at both ends goes, and the line break with its three spaces between the words
// becomes one space.
TEST(XmlDocument, TextWhiteSpaceCollapsesAsShowFilesExpect) {
  XmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<fx>\n  <name>  Soft\n   Glow </name>\n  <code><![CDATA[a\n  b]]></code>\n</fx>"));
  EXPECT_STREQ(XmlGetText(doc.RootElement(), "name", ""), "Soft Glow");
  EXPECT_STREQ(XmlGetText(doc.RootElement(), "code", ""), "a\n  b") << "CDATA keeps its lines";
}

TEST_F(InScratchDir, XmlFailuresSayWhyAndWhere) {
  std::string nested;
  for (int i = 0; i < 40000; ++i) nested += "<a>";
  std::ofstream("deep.xml") << nested;
  std::ofstream("broken.xml") << "<layer>\n  <effect>\n</layer>\n";
  std::ofstream("empty.xml") << "";
  // The last two names must be refused by their kind, before any reading: opening a pipe that has
  // no writer waits, and /dev/zero never ends. Otherwise the test would hang rather than fail.
  const struct {
    const char* File;
    const char* Reason;
  } cases[] = {
      {"missing.xml", "no such file"},
      {"empty.xml", "empty document"},
      {"broken.xml", "line 2: mismatched element (effect)"},
      {"deep.xml", "line 1: elements nested deeper than 100 levels"},
      {"layout.fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},
  };
  ASSERT_EQ(mkfifo("layout.fifo", 0600), 0);
  for (const auto& c : cases) {
    XmlDocument doc;
    EXPECT_FALSE(doc.Load(c.File)) << c.File;
    EXPECT_EQ(doc.Reason(), c.Reason) << c.File;
  }
}

TEST_F(InScratchDir, LogFileKeepsMessagesExactlyAsFormatted) {
  LogPrint("dropped: the log is not open yet\n");
  LogOpen(LOG_FILE, "Log.txt");
  // The argument holds a percent sign: a message formatted a second time on its way to the file
  // would come out changed.
  LogPrint("ERR: Can't open file %s\n", "100%_done.png");
  // Long enough to show up a fixed line buffer of, say, 1024 bytes, which would cut the name.
  std::string longName(3000, 'x');
  LogPrint("INF: %s\n", longName.c_str());
  const std::string expected = "ERR: Can't open file 100%_done.png\nINF: " + longName + "\n";
  EXPECT_EQ(ReadText("Log.txt"), expected) << "flushed after every message, before the log is closed";
  LogClose();
  LogPrint("dropped: the log is closed\n");
  EXPECT_EQ(ReadText("Log.txt"), expected);
}

// A show unpacked from an archive with "Log.txt -> ../anything" made the player overwrite a file outside its folder.
TEST_F(InScratchDir, ALogFileThatIsALinkOrAPipeIsNotWritten) {
  fs::create_directories("show");
  std::ofstream("outside.txt") << "keep";
  // Where is the whole text LogSummary gives: the place the messages went to, then the reason the
  // file was not used.
  const struct {
    const char* Made;
    std::string Where;
  } cases[] = {
      {"link", "standard error (" + (Root / "show/Log.txt").string() + " is a symbolic link, not followed)"},
      {"pipe", "standard error (" + (Root / "show/Log.txt").string() + " is not a regular file)"},
  };
  for (const auto& c : cases) {
    // Clears the entry of the round before. Removing a symbolic link removes the link itself, so
    // outside.txt stays.
    fs::remove("show/Log.txt");
    // Made is a char pointer; without the std::string, == would compare addresses and not text.
    if (c.Made == std::string("link"))
      fs::create_symlink("../outside.txt", "show/Log.txt");
    else
      ASSERT_EQ(mkfifo("show/Log.txt", 0600), 0);
    ::testing::internal::CaptureStderr();
    // Nothing reads from the pipe, so an ordinary open for writing would wait here for good.
    LogOpen(LOG_FILE, "show/Log.txt");
    LogPrint("ERR: Can't open file %s\n", "a.png");
    LogClose();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERR: Can't open file a.png\n") << c.Made;
    // Read after LogClose: the summary still tells where the closed log went.
    EXPECT_EQ(LogSummary().Where, c.Where);
    EXPECT_EQ(ReadText("outside.txt"), "keep");
  }
}

TEST_F(InScratchDir, DebuggerLogIsFramedByBanners) {
  ::testing::internal::CaptureStderr();
  LogOpen(LOG_DEBUGGER, nullptr);
  LogPrint("Monitor: %d\n", 0);
  // The closing banner is written here, so the log has to be closed before the captured text is
  // taken.
  LogClose();
  const std::string rule = "---------------------------------------\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            rule + " Start Application \n" + rule + "Monitor: 0\n" + rule + " End Application\n" + rule);
  EXPECT_FALSE(fs::exists("Log.txt"));
}

TEST_F(InScratchDir, NestedDirectoryPushesRestoreTheStart) {
  fs::create_directories("Effects/Glow");
  const fs::path start = fs::current_path();
  // Folder names match without regard to case, and current_path then shows them as they are on
  // disk. The second push starts from the folder the first one entered.
  EXPECT_TRUE(PushDir("effects"));
  EXPECT_TRUE(PushDir("GLOW"));
  EXPECT_EQ(fs::current_path(), start / "Effects" / "Glow");
  EXPECT_EQ(DirDepth(), 2);
  PopDir();
  PopDir();
  EXPECT_EQ(fs::current_path(), start);

  EXPECT_FALSE(PushDir("missing")) << "a failed push is still popped by its caller";
  PopDir();
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_EQ(DirDepth(), 0);
  PopDir(); // one pop too many does nothing
  EXPECT_EQ(fs::current_path(), start);
}

// The content is 10 digits, a line break, 8 characters and a line break: 20 bytes, with the second
// line starting at offset 11. The file is opened as DATA.BIN, so its name matches in any case.
TEST_F(InScratchDir, FileReadsSeeksAndReportsMissingFiles) {
  std::ofstream("data.bin", std::ios::binary) << "0123456789\nline two\n";
  CFile file;
  ASSERT_TRUE(file.Open("DATA.BIN"));
  EXPECT_EQ(file.Size, 20);
  char buffer[8] = {};
  // Three items of 2 bytes: the result counts items, not bytes, and the position moves to 6. The
  // zeroed buffer ends the text after "012345".
  EXPECT_EQ(file.Read(buffer, 2, 3), 3);
  EXPECT_STREQ(buffer, "012345");
  file.Seek(3, 3); // unknown origin: unchanged
  EXPECT_EQ(file.Tell(), 6);
  file.Seek(-1, 1);
  EXPECT_EQ(file.Tell(), 5);
  file.Seek(11, 0);
  char line[32];
  ASSERT_NE(file.ReadLine(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "line two\n");
  // The position is already 20, but as with feof the end shows only once a read has come up short,
  // as the next one does.
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(file.Read(buffer, 1, 8), 0);
  EXPECT_TRUE(file.AtEnd());
  file.Seek(-4, 2);
  EXPECT_EQ(file.Tell(), 16);

  // Opened only now, so that the log holds nothing but the failed open. TearDown closes it.
  LogOpen(LOG_FILE, "Log.txt");
  CFile missing;
  EXPECT_FALSE(missing.Open("nothing.dat"));
  EXPECT_EQ(missing.Read(buffer, 1, 1), 0);
  EXPECT_EQ(ReadText("Log.txt"), "ERR: Can't open file nothing.dat\n  looked for " +
                                    (std::filesystem::current_path() / "nothing.dat").string() + "\n")
      << "the name as given, then where it was looked for";
}
