// The effect preprocessor: macros, conditions, includes as Windows writes them, and hostile input.
#include <gtest/gtest.h>

#include "platform/d3dx9/effect_preprocessor.h"
#include "platform/system/readable_file.h"
#include "tests/platform/d3dx9/effect_test_support.h"

namespace {

// Feeds source strings and scratch files to PreprocessSource and checks the expanded text, the Ok
// flag and the messages with their file and line. Squeeze removes white space before texts are
// compared, so most tests look at tokens alone, while line positions have a test of their own. The
// later tests push include depth, file size, macro expansion and nesting past their limits and
// expect an error rather than a crash or endless work.
std::string Squeeze(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  // The cast above matters because isspace is undefined for negative char values. Spaces inside
  // string literals go too, which is why the stringize case expects "hithere".
  return out;
}

TEST(EffectPreprocessorTest, ExpandsAsTheCPreprocessorDoes) {
  // In the nested case the argument SQ(2) is expanded to ((2)*(2)) before it replaces a, and the
  // result is scanned again for SQ. In the arithmetic case N is 3, so (3 + 1) * 2 == 8 holds. The
  // elif chain has two true branches and must keep just the first.
  struct Case {
    const char* Name;
    const char* Source;
    const char* Expected; // the output without white space
  } cases[] = {
      {"function-like macro", "#define MUL(a, b) ((a) * (b))\nx = MUL(2, 3 + 1);", "x=((2)*(3+1));"},
      {"nested calls", "#define SQ(a) ((a)*(a))\n#define F(a) SQ(a)+1\ny = F(SQ(2));", "y=((((2)*(2)))*(((2)*(2))))+1;"},
      {"stringize and paste", "#define S(a) #a\n#define CAT(a, b) a##b\nCAT(tex, 2D) S(hi there)", "tex2D\"hithere\""},
      {"call over several lines", "#define ADD(a, b) (a + b)\nz = ADD(1,\n 2);", "z=(1+2);"},
      {"self reference stops", "#define X X + 1\nX", "X+1"},
      {"variadic", "#define V(f, ...) f(__VA_ARGS__)\nV(g, 1, 2)", "g(1,2)"},
      {"if arithmetic", "#define N 3\n#if (N + 1) * 2 == 8 && defined(N) && !defined N2\nyes\n#else\nno\n#endif", "yes"},
      {"elif chain", "#define Q 2\n#if Q == 1\na\n#elif Q == 2\nb\n#elif Q == 2\nc\n#else\nd\n#endif", "b"},
      {"ifdef inside false branch", "#if 0\n#ifdef X\na\n#else\nb\n#endif\n#else\nc\n#endif", "c"},
      {"undef", "#define A 1\n#undef A\n#ifdef A\na\n#endif\nA", "A"},
      {"comments and continuations", "a /* b\n c */ d // e\n#define L 1 + \\\n 2\nL", "ad1+2"},
      {"pack_matrix passes through", "#pragma pack_matrix(row_major)\n#pragma warning(disable : 3206)\nx",
       "#pragmapack_matrix(row_major)x"},
  };
  for (const Case& c : cases) {
    PreprocessedSource out = PreprocessSource(c.Source, "test.fx", {});
    EXPECT_TRUE(out.Ok) << c.Name << ": " << out.Messages;
    EXPECT_EQ(Squeeze(out.Text), c.Expected) << c.Name;
  }
}

TEST(EffectPreprocessorTest, KeepsEachSourceLineOnItsOwnLine) {
  PreprocessedSource out = PreprocessSource("#define F(a,\\\n b) a\nline3\nF(1,\n2) line5\nline6\n", "m.fx", {});
  ASSERT_TRUE(out.Ok) << out.Messages;
  std::vector<std::string> lines;
  std::string line;
  for (char c : out.Text) {
    if (c == '\n') {
      lines.push_back(Squeeze(line));
      line.clear();
    } else {
      line += c;
    }
  }
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "line3");
  EXPECT_EQ(lines[3], "1line5");
  EXPECT_EQ(lines[5], "line6");
  // Where counts lines from 1, unlike the vector.
  EXPECT_EQ(out.Where(6), "m.fx(6)");
}

TEST(EffectPreprocessorTest, DefinesFromTheCallerApply) {
  // QUALITY is 2, so the condition holds and "high" is kept; LEVEL is replaced by 7 in ordinary
  // text.
  PreprocessedSource out = PreprocessSource("#if QUALITY > 1\nhigh\n#endif\nLEVEL", "d.fx", {{"QUALITY", "2"}, {"LEVEL", "7"}});
  EXPECT_EQ(Squeeze(out.Text), "high7");
}

TEST(EffectPreprocessorTest, IncludesResolveWindowsPathsAgainstTheIncludingFile) {
  // The include climbs from inc/lib to inc, uses backslashes and differs in case from the file on
  // disk, colors.fxh. It resolves only if the folder of the including file is the starting point.
  WriteScratchFile("inc/lib/common.fxh", "#pragma once\nfloat4 Shared;\n#include \"..\\\\Colors.FXH\"\n");
  WriteScratchFile("inc/colors.fxh", "float4 Red = {1, 0, 0, 1};\n");
  std::string main = WriteScratchFile("inc/main.fx", "#include \"LIB\\\\Common.fxh\"\n#include \"lib/common.fxh\"\nfloat after;\n");
  std::string text;
  ASSERT_TRUE(ReadSourceFile(main, text));
  PreprocessedSource out = PreprocessSource(text, main, {});
  ASSERT_TRUE(out.Ok) << out.Messages;
  EXPECT_EQ(Squeeze(out.Text), "float4Shared;float4Red={1,0,0,1};floatafter;") << "pragma once keeps one copy";
  // The line of "float4 Red" names the file and line it came from.
  int redLine = 0;
  // Counts newlines up to the match to get the 1-based output line that Where expects. If the text
  // is absent, redLine stays 0.
  for (size_t i = 0, line = 1; i < out.Text.size(); ++i) {
    if (out.Text.compare(i, 10, "float4 Red") == 0) redLine = static_cast<int>(line);
    if (out.Text[i] == '\n') ++line;
  }
  EXPECT_NE(out.Where(redLine).find("colors.fxh(1)"), std::string::npos) << out.Where(redLine);
}

TEST(EffectPreprocessorTest, BrokenInputGivesAnErrorWithItsLine) {
  WriteScratchFile("loop/self.fxh", "#include \"self.fxh\"\n");
  // An unterminated #if is reported at the line that opened it, not at the end of the file. The
  // device case must be refused before reading, since /dev/zero has no end.
  struct Case {
    const char* Name;
    std::string Source;
    const char* Message;
  } cases[] = {
      {"error directive", "a\n#error stop here\n", "(2): error: #error stop here"},
      {"unterminated if", "#if 1\na\n", "(1): error: unterminated #if"},
      {"endif without if", "a\n#endif\n", "(2): error: #endif without #if"},
      {"division by zero", "#if 1 / 0\n#endif\n", "division by zero"},
      {"bad expression", "#if (1 +\n#endif\n", "(1): error:"},
      {"unknown directive", "#frobnicate\n", "unknown preprocessor directive"},
      {"missing include", "\n#include \"nowhere.fxh\"\n", "(2): error: cannot open include file"},
      {"recursive include", "#include \"loop/self.fxh\"\n", "nested too deeply"},
      {"a device as an include", "#include \"/dev/zero\"\n",
       "(1): error: cannot open include file '/dev/zero': not a regular file"},
  };
  for (const Case& c : cases) {
    // The recursive case needs a real top.fx in the scratch folder, because loop/self.fxh is
    // looked up beside it. The others pass their source as text, so bad.fx is just a name for the
    // messages.
    std::string path = c.Name == std::string("recursive include") ? WriteScratchFile("top.fx", c.Source) : "bad.fx";
    PreprocessedSource out = PreprocessSource(c.Source, path, {});
    EXPECT_FALSE(out.Ok) << c.Name;
    EXPECT_NE(out.Messages.find(c.Message), std::string::npos) << c.Name << ": " << out.Messages;
  }
}

TEST(EffectPreprocessorTest, IncludesAreReadUpToTheSourceLimit) {
  // The limit is a global shared by the whole process, so it is saved here and put back before the
  // checks.
  const size_t limit = g_SourceLimitBytes;
  g_SourceLimitBytes = 64;
  // 63 spaces and a newline make exactly 64 bytes, which must still be accepted; the next file has
  // 65 and must be refused.
  const std::string atLimit = WriteScratchFile("limit.fxh", std::string(63, ' ') + "\n");
  const std::string pastLimit = WriteScratchFile("past.fxh", std::string(64, ' ') + "\n");
  PreprocessedSource fits = PreprocessSource("#include \"" + atLimit + "\"\n", "top.fx", {});
  PreprocessedSource refused = PreprocessSource("#include \"" + pastLimit + "\"\n", "top.fx", {});
  g_SourceLimitBytes = limit;
  EXPECT_TRUE(fits.Ok) << fits.Messages;
  EXPECT_FALSE(refused.Ok);
  EXPECT_NE(refused.Messages.find("larger than the limit of 64 bytes"), std::string::npos) << refused.Messages;
}

TEST(EffectPreprocessorTest, ExponentialMacroStopsWithAnError) {
  // X0 gives two tokens and each later macro doubles the one before, so X40 would give 2^41
  // tokens. The expansion has to be cut off while it runs.
  std::string source = "#define X0 a a\n";
  for (int i = 1; i <= 40; ++i)
    source += "#define X" + std::to_string(i) + " X" + std::to_string(i - 1) + " X" + std::to_string(i - 1) + "\n";
  source += "X40\n";
  PreprocessedSource out = PreprocessSource(source, "bomb.fx", {});
  EXPECT_FALSE(out.Ok);
  EXPECT_NE(out.Messages.find("bomb.fx(42): error: macro expansion too large"), std::string::npos) << out.Messages;
}

TEST(EffectPreprocessorTest, DeepNestingStopsWithAnError) {
  auto nestedCalls = [](int depth) {
    std::string text = "#define F(x) x\n";
    for (int i = 0; i < depth; ++i) text += "F(";
    return text + "1" + std::string(static_cast<size_t>(depth), ')') + "\n";
  };
  // Each "1 ? 1 : " puts the rest of the expression in its last operand, so the condition nests
  // 100000 levels deep.
  std::string condition = "#if ";
  for (int i = 0; i < 100000; ++i) condition += "1 ? 1 : ";
  condition += "1\n#endif\n";
  // Two different limits stop the macro calls: 1000 levels reach the nesting limit, while 100000
  // are reported as too large an expansion.
  struct Case {
    std::string Source;
    const char* Message;
  } cases[] = {{nestedCalls(1000), "deep.fx(2): error: macro calls nested too deeply"},
               {nestedCalls(100000), "deep.fx(2): error: macro expansion too large"},
               {condition, "deep.fx(1): error: #if expression nested too deeply"}};
  for (const Case& c : cases) {
    PreprocessedSource out = PreprocessSource(c.Source, "deep.fx", {});
    EXPECT_FALSE(out.Ok);
    EXPECT_NE(out.Messages.find(c.Message), std::string::npos) << out.Messages.substr(0, 300);
  }
}

} // namespace
