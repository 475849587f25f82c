// vexa-check finds each mistake of a table of broken shows at its exact file and line, and finds nothing in the
// bundled show.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// One row is one test. The show may print other lines as well: only the expected one is searched
// for, next to the exit status.
struct TBrokenShow {
  const char* Show;     // a folder of tests/shows/check
  const char* Expected; // a whole line of the output; {SHOW} is the show folder's absolute path
  int Status;           // 1 for an error, 0 for a warning alone
};

// GoogleTest finds this function through the parameter's namespace, so it must stay beside
// TBrokenShow. Without it a failing test would show the raw bytes of the struct instead of the
// folder name.
void PrintTo(const TBrokenShow& c, std::ostream* out) { *out << c.Show; }

// Each text is compared as a whole line, so a reworded message must be changed here too.
// Neighbouring literals join without a space, which is why pieces end in one where the sentence
// goes on. A doubled backslash stands for a single one in the output. In the layout-slider-units
// row, the stored 1.2 is divided by 200, which gives the 0.006 of the warning.
const TBrokenShow kBrokenShows[] = {
    {"layout-missing", "demo.lua:3: error: layout \"colour.xml\" not found (looked for {SHOW}/Layouts/colour.xml)", 1},
    {"layout-fxclass", "Layouts/color.xml:2: error: layout color.xml: Can't load FXClass FXColour", 1},
    {"layout-blend",
     "Layouts/color.xml:5: error: unknown blend mode \"Additive\" (the modes are AlphaBlend, Add, Subtract, Invert, "
     "InvertDest, Mask, Multiply, InvertMultiply, ColorMultiply); the FX keeps alpha blending",
     1},
    {"layout-filter-file",
     "Layouts/color.xml:3: error: filter file \"glw.xml\" not found (looked for {SHOW}/filters/glw.xml); the FX is "
     "drawn through the plain filter",
     1},
    {"layout-filter-class",
     "filters/glow.xml:1: error: layout color.xml: Can't load FilterClass FilterGlo (in filters\\glow.xml, the "
     "filter of layout Layouts\\color.xml)",
     1},
    {"layout-slider-units",
     "Layouts/color.xml:5: warning: slider Red 1.2 reads as 0.006 (layouts store sliders as 0 to 200 for 0 to 1)", 0},
    {"layout-combo-index",
     "Layouts/color.xml:5: error: Technique is a list of 2 (0 Grey, 1 Negative); 3 is not one of them", 1},
    {"layout-image-missing",
     "Layouts/color.xml:4: error: layout color.xml: Can't open file glass.png (looked for "
     "{SHOW}/effects/pictures/glass.png)",
     1},
    {"layout-fxdir-missing",
     "Layouts/color.xml:3: error: effect folder \"pictures\" not found (looked for {SHOW}/effects/pictures); its "
     "files are looked for in effects",
     1},
    {"layout-image-alpha",
     "Layouts/color.xml:4: warning: picture glass.png has colour but an alpha of 0 in every pixel: its layer shows "
     "nothing of it (every blend mode weighs a layer by its alpha); save it without alpha",
     0},
    {"layout-plugin-missing",
     "filters/tiles.xml:1: error: layout color.xml: Can't load FilterClass FilterDll (in filters\\tiles.xml, the "
     "filter of layout Layouts\\color.xml)",
     1},
    {"event-kind", "demo.lua:5: error: unknown event kind 12 (the kinds are 0 to 9); it never acts", 1},
    {"event-layer", "demo.lua:4: error: layer 10 does not exist (the layers are 0 to 9)", 1},
    {"event-blend", "demo.lua:5: error: blend mode 9 does not exist (the modes are 0 to 8)", 1},
    {"event-fx-id",
     "demo.lua:4: error: FX id 1 names no loaded effect (ids 0 to 0; -1 is what CLoadFX returns for a layout that did "
     "not load)",
     1},
    {"event-argument-type", "demo.lua:4: error: argument 4 (layer) is a string, not a number", 1},
    {"event-argument-count", "demo.lua:4: error: event kind 0 takes 4 arguments, 3 given", 1},
    {"event-negative-start",
     "demo.lua:5: error: event kind 4 starts at -1 s: it never fires and holds back every event after it (3: kind 0 "
     "at 0 s (demo.lua:4), kind 1 at 2 s (demo.lua:6), kind 0 at 3 s (demo.lua:7))",
     1},
    {"event-start-not-number", "demo.lua:4: error: the start time is a string, not a number; it reads as 0", 1},
    {"event-past-end", "demo.lua:5: warning: event kind 1 starts at 5 s, when the show has ended (4 s): it never fires",
     0},
    {"event-fx-variable", "demo.lua:5: error: the effect has no variable \"Rde\" (its variables: Red, Green, Blue)", 1},
    {"event-fx-group", "demo.lua:5: error: the effect has no object group \"Image\" (its groups: none)", 1},
    {"event-value-kind",
     "demo.lua:5: error: Red takes value kind 1 (float); the event gives value kind 0 (integer)", 1},
    {"event-filter-file",
     "demo.lua:5: error: filter file \"blurr.xml\" not found (looked for {SHOW}/filters/blurr.xml); the FX is drawn "
     "through the plain filter",
     1},
    {"event-filter-variable",
     "demo.lua:5: error: the FX's filter tone.xml has no variable \"Tecnique\" at 1 s (its variables: Technique)", 1},
    {"event-technique", "demo.lua:5: error: Technique is a list of 2 (0 Grey, 1 Negative); 2 is not one of them", 1},
    {"script-error",
     "demo.lua:4: error: the script stops here: demo.lua:4: attempt to call global 'CAddEvnet' (a nil value); "
     "nothing after it runs",
     1},
    {"script-exit",
     "demo.lua:4: error: the script stops here: demo.lua:4: os.exit ends the show here; nothing after it runs", 1},
    {"script-no-init", "demo.lua:1: error: the script never calls CInit: the show has no length and loads nothing", 1},
    {"script-backslash",
     "demo.lua:3: warning: \"sub\\color.xml\": Lua reads \\c as c; write \\\\ or / to separate folders", 1},
    {"script-windows-path",
     "demo.lua:5: warning: \"C:\\\\Shows\\\\music.ogg\" is an absolute Windows path; name the file from the show's "
     "folder",
     1},
    {"music-missing",
     "demo.lua:5: error: music \"musik.ogg\" not found (looked for {SHOW}/musik.ogg); the show plays in silence", 1},
    {"music-not-sound",
     "demo.lua:5: error: music \"music.ogg\" does not decode: Format not recognised (the file's first bytes are "
     "those of no sound format); the show plays in silence",
     1},
};

// A Status of -1 means the run gave no exit code; no test expects it, so such a run fails.
struct TCheckRun {
  int Status = -1;
  std::vector<std::string> Lines; // standard output
  std::string Summary;            // standard error
};

// Runs the program through the shell and waits for it to end. The paths are quoted, so spaces in
// them do no harm; options stay unquoted so that the shell splits "--script-budget 0.5" into two
// arguments. Both output files are overwritten by the next run with the same scratch folder, so
// their text is copied into the result.
TCheckRun Check(const fs::path& show, const fs::path& scratch, const std::string& options = "") {
  // VEXA_CHECK_PATH has to be a string literal, since it is joined to the quotes around it at
  // compile time.
  const std::string command = "'" VEXA_CHECK_PATH "' " + options + " '" + show.string() + "' > '" +
                              (scratch / "out.txt").string() + "' 2> '" + (scratch / "err.txt").string() + "'";
  TCheckRun run;
  const int status = std::system(command.c_str());
  // system returns a wait status, not the exit code: on Linux an exit code of 1 arrives as 256, so
  // it has to be unpacked before it is compared.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream out(ReadText(scratch / "out.txt"));
  for (std::string line; std::getline(out, line);) run.Lines.push_back(line);
  run.Summary = ReadText(scratch / "err.txt");
  return run;
}

// Puts back the line break that getline took off, after the last line too, so the result compares
// with a block of whole lines.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Scratch takes the output files of Check and, in some tests, serves as the show folder itself.
// The working directory stays as it was, unlike in a test that runs inside its scratch folder.
class BrokenShowTest : public ::testing::TestWithParam<TBrokenShow> {
 protected:
  void SetUp() override { Scratch = ScratchFolder("vexa_check_"); }
  void TearDown() override { fs::remove_all(Scratch); }
  fs::path Scratch;
};

// GoogleTest accepts only letters, digits and underscores in the name of a parameter, so
// "layout-missing" becomes "layout_missing". Names must also be unique, so a show folder can have
// only one row in the table.
std::string TestName(const ::testing::TestParamInfo<TBrokenShow>& info) {
  std::string name = info.param.Show;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

} // namespace

TEST_P(BrokenShowTest, FindsTheMistakeAtItsLine) {
  const fs::path show = fs::path(VEXA_BROKEN_SHOWS) / GetParam().Show;
  std::string expected = GetParam().Expected;
  // Rows without a path have no placeholder and stay as they are. Only the first one in a row is
  // replaced, and the 6 is the length of "{SHOW}". The lines match only if VEXA_BROKEN_SHOWS is
  // spelled as the absolute path the program prints.
  const std::string::size_type placeholder = expected.find("{SHOW}");
  if (placeholder != std::string::npos) expected.replace(placeholder, 6, show.string());
  const TCheckRun run = Check(show, Scratch);
  // A failure shows the whole output with the summary, so a message that differs by one word can
  // be compared by eye.
  EXPECT_NE(std::find(run.Lines.begin(), run.Lines.end(), expected), run.Lines.end())
      << "expected:\n" << expected << "\ngot:\n" << Joined(run.Lines) << run.Summary;
  EXPECT_EQ(run.Status, GetParam().Status) << Joined(run.Lines);
}

// The pieces form the full test name, such as
// Table/BrokenShowTest.FindsTheMistakeAtItsLine/layout_missing, which can be given to a test
// filter to run a single row.
INSTANTIATE_TEST_SUITE_P(Table, BrokenShowTest, ::testing::ValuesIn(kBrokenShows), TestName);

// GoogleTest does not allow TEST_F and TEST_P under one suite name, so the tests without a table
// row get a class of their own. They share the scratch folder, but have no parameter: GetParam
// must not be called in them.
class CheckTest : public BrokenShowTest {};

TEST_F(CheckTest, TheBundledShowHasNoErrorAndNoWarning) {
  // With --werror a warning would change the exit status too, so a status of 0 rules out both
  // kinds.
  const TCheckRun run = Check(VEXA_EXAMPLE, Scratch, "--werror");
  EXPECT_EQ(run.Status, 0) << Joined(run.Lines);
  // The summary goes to standard error, so a show without findings leaves standard output empty.
  EXPECT_TRUE(run.Lines.empty()) << Joined(run.Lines);
  EXPECT_EQ(run.Summary, "vexa-check: 0 errors, 0 warnings\n");
}

// The same show is checked twice, and only the option differs. It changes the exit status, not the
// count: the summary still lists a warning and no error.
TEST_F(CheckTest, WerrorMakesAWarningFail) {
  const fs::path show = fs::path(VEXA_BROKEN_SHOWS) / "event-past-end";
  EXPECT_EQ(Check(show, Scratch).Status, 0);
  const TCheckRun run = Check(show, Scratch, "--werror");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Summary, "vexa-check: 0 errors, 1 warning\n");
}

TEST_F(CheckTest, AFolderThatIsNotAShowIsSaidSo) {
  // The scratch folder is the show and also takes the output, so it holds nothing but the two
  // output files, which the shell creates before the program starts.
  const TCheckRun run = Check(Scratch, Scratch);
  EXPECT_EQ(run.Status, 1);
  // Has to stop the test when it fails, since the next check reads Lines[0].
  ASSERT_EQ(run.Lines.size(), 1u) << Joined(run.Lines);
  // The temporary folder may be reached through a symbolic link, while the message has the
  // resolved path; canonical resolves it here as well.
  EXPECT_EQ(run.Lines[0], "demo.lua:1: error: no demo.lua in " + fs::canonical(Scratch).string() +
                              ": this folder is not a show");
  // A folder that exists but holds no show is a finding, with status 1; a path that does not exist
  // gives 2.
  EXPECT_EQ(Check(Scratch / "nowhere", Scratch).Status, 2);
}

// The guide's page on checking shows what vexa-check prints for its broken show, line for line.
TEST_F(CheckTest, TheGuidesExampleIsWhatItPrints) {
  const fs::path page = fs::path(VEXA_DOCS) / "checking.md";
  std::istringstream in(ReadText(page));
  std::string line, shown;
  // Stops just past the marker, or at the end of the page when there is none; in that case the
  // next getline fails and the assertion reports the missing block. The opening fence must follow
  // the marker directly.
  while (std::getline(in, line) && line != "<!-- vexa-check: checking/broken -->") {}
  ASSERT_TRUE(std::getline(in, line) && line == "```") << page << ": no output block";
  while (std::getline(in, line) && line != "```") shown += line + "\n";
  const TCheckRun run = Check(fs::path(VEXA_DOCS) / "checking" / "broken", Scratch);
  EXPECT_EQ(run.Status, 1);
  // The page shows both streams as a terminal would: first the findings, then the summary. Nothing
  // stands in for a path here, so the example's output must not depend on where its folder lies.
  EXPECT_EQ(shown, Joined(run.Lines) + run.Summary);
}

TEST_F(CheckTest, AScriptThatRunsOnIsStoppedWhereItRuns) {
  std::ofstream(Scratch / "demo.lua") << "CInit(4, 0, 1)\nwhile true do end\n";
  // Check sets no time limit of its own, so without the script budget this call would never
  // return. Half a second keeps the test short and shows up again as "0.5 s" in the message.
  const TCheckRun run = Check(Scratch, Scratch, "--script-budget 0.5");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(Joined(run.Lines), "demo.lua:2: error: the script stops here: demo.lua:2: demo.lua stopped: still running "
                               "after its time budget of 0.5 s; nothing after it runs\n");
}
