// The guide cannot drift from the engine: every show it teaches or pictures plays to its end without an error,
// every file it quotes says what the show's file says, and every link and picture it points at exists.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = VEXA_ROOT;
const fs::path kDocs = kRoot / "docs";
// The guide's shows as the build assembles them, with their models converted into scene files.
const fs::path kBuiltDocs = VEXA_BUILT_DOCS;
// Far beyond any show of the guide; a show that reaches it did not end by its end time.
constexpr int kFrameLimit = 3000;

// One show of the guide: a folder under docs/tutorial or docs/gallery.
struct GuideShow {
  fs::path Folder;
  std::vector<std::string> Pictures; // its pictures under docs/pictures, as scripts/make-gallery names them
};

// The show's own picture ("tutorial-" for the tutorial's steps), unless its demo.lua names its pictures in lines
// "-- picture NAME at: ..." (a line "-- picture at: ..." keeps the show's own).
std::vector<std::string> PicturesOf(const fs::path& folder, const std::string& ownName) {
  std::vector<std::string> pictures;
  std::istringstream script(ReadText(folder / "demo.lua"));
  const std::regex line(R"(^-- picture (([a-z0-9-]+) )?at:.*)");
  std::string text;
  while (std::getline(script, text)) {
    std::smatch match;
    if (std::regex_match(text, match, line)) pictures.push_back((match[2].matched ? match[2].str() : ownName) + ".png");
  }
  if (pictures.empty()) pictures.push_back(ownName + ".png");
  return pictures;
}

// Names the show in test listings instead of dumping its bytes.
void PrintTo(const GuideShow& show, std::ostream* out) { *out << show.Folder.lexically_relative(kDocs).string(); }

// The show folders the build found, relative to docs/ and separated by commas.
std::vector<GuideShow> GuideShows() {
  std::vector<GuideShow> shows;
  std::istringstream list(VEXA_GUIDE_SHOWS);
  std::string folder;
  while (std::getline(list, folder, ',')) {
    const fs::path path = kDocs / folder;
    const std::string prefix = path.parent_path().filename() == "tutorial" ? "tutorial-" : "";
    shows.push_back({path, PicturesOf(path, prefix + path.filename().string())});
  }
  return shows;
}

// "gallery/blend-add" reads "gallery_blend_add" in the test's name.
std::string TestName(const ::testing::TestParamInfo<GuideShow>& info) {
  std::string name = info.param.Folder.parent_path().filename().string() + "_" + info.param.Folder.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::vector<fs::path> MarkdownFiles() {
  std::vector<fs::path> files{kRoot / "README.md"};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kDocs))
    if (entry.is_regular_file() && entry.path().extension() == ".md") files.push_back(entry.path());
  return files;
}

// The text of a Markdown file outside fenced code blocks and inline code, where links are links.
std::string ProseOf(const std::string& markdown) {
  std::istringstream in(markdown);
  std::string line, prose;
  bool fenced = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    if (!fenced) prose += std::regex_replace(line, std::regex("`[^`]*`"), "") + "\n";
  }
  return prose;
}

// Heading anchors as code hosts make them: lower case, punctuation dropped, spaces as hyphens.
std::set<std::string> AnchorsOf(const std::string& markdown) {
  std::set<std::string> anchors;
  std::istringstream in(markdown);
  std::string line;
  bool fenced = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    if (fenced || line.empty() || line[0] != '#') continue;
    const std::string::size_type start = line.find_first_not_of("# ");
    const std::string title = start == std::string::npos ? "" : line.substr(start);
    std::string anchor;
    for (char c : title) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '-' || c == '_')
        anchor += static_cast<char>(std::tolower(u));
      else if (c == ' ')
        anchor += '-';
    }
    anchors.insert(anchor);
  }
  return anchors;
}

// Every link target and picture source of the prose: [text](target), ![alt](target), <img src="target">.
std::vector<std::string> LinksOf(const std::string& prose) {
  std::vector<std::string> links;
  const std::regex patterns[] = {std::regex(R"re(\]\(([^)\s]+)(\s+"[^"]*")?\))re"),
                                 std::regex(R"re(<img[^>]*\ssrc="([^"]+)")re")};
  for (const std::regex& pattern : patterns)
    for (auto it = std::sregex_iterator(prose.begin(), prose.end(), pattern); it != std::sregex_iterator(); ++it)
      links.push_back((*it)[1]);
  return links;
}

bool IsExternal(const std::string& link) {
  return link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0 || link.rfind("mailto:", 0) == 0;
}

// The options ("--mode") that start the lines of text matching line.
std::set<std::string> OptionsOf(const std::string& text, const std::regex& line) {
  std::set<std::string> options;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    std::smatch match;
    if (std::regex_search(l, match, line)) options.insert(match[1]);
  }
  return options;
}

// Every option in the usage lines ("vexa [SHOWDIR] [--mode WxH] ..." and the lines that go on from it).
std::set<std::string> UsageOptionsOf(const std::string& text) {
  std::set<std::string> options;
  const std::string::size_type start = text.find("vexa [SHOWDIR]");
  if (start == std::string::npos) return options;
  std::string usage;
  std::istringstream lines(text.substr(start));
  // The first line, then the indented lines of brackets that go on from it.
  for (std::string l; std::getline(lines, l);) {
    const bool goesOn = l.find_first_not_of(' ') != 0 && l.find('[') != std::string::npos;
    if (!usage.empty() && !goesOn) break;
    usage += l + "\n";
  }
  const std::regex option(R"(\[(--[a-z-]+))");
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
    options.insert((*it)[1]);
  return options;
}

class GuideShowTest : public ::testing::TestWithParam<GuideShow> {
 protected:
  void SetUp() override { Root = ScratchFolder("vexa_docs_"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(Root);
  }
  fs::path Root;
};

} // namespace

// Played as scripts/make-gallery plays it for its picture: as the build assembles it, headless, 160x120, 30 frames
// per second.
TEST_P(GuideShowTest, PlaysToItsEndWithoutErrorsOrWarnings) {
  const fs::path show = Root / "show";
  fs::copy(kBuiltDocs / GetParam().Folder.lexically_relative(kDocs), show, fs::copy_options::recursive);
  const std::string command = "cd '" + Root.string() + "' && SDL_AUDIODRIVER=dummy timeout 300 '" VEXA_PATH "' '" +
                              show.string() + "' --headless --mode 160x120 --capture frames --fps 30 --frames " +
                              std::to_string(kFrameLimit) + " > player.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(Root / "player.out");
  int frames = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(Root / "frames")) frames += entry.is_regular_file();
  EXPECT_GT(frames, 1);
  EXPECT_LT(frames, kFrameLimit) << "the show did not end by its end time";
  const std::string log = ReadText(show / "Log.txt");
  EXPECT_NE(log.find("Vexa v2 Engine"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERR: "), std::string::npos) << log;
  EXPECT_EQ(log.find("WAR: "), std::string::npos) << log;
}

// What the player leaves out (layers that cannot show, scene objects evaluated only when drawn, ...) must change no
// byte of any frame: the show played with every saving switched off gives the same frames.
TEST_P(GuideShowTest, EveryFrameIsTheSameWhenNothingIsLeftOut) {
  const fs::path show = Root / "show";
  fs::copy(kBuiltDocs / GetParam().Folder.lexically_relative(kDocs), show, fs::copy_options::recursive);
  const auto frame = [this](const std::string& folder, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", index);
    return Root / folder / name;
  };
  for (const std::string folder : {"everything", "saved"}) {
    const std::string command = "cd '" + Root.string() + "' && SDL_AUDIODRIVER=dummy timeout 300 '" VEXA_PATH "' '" +
                                show.string() + "' --headless --mode 64x48 --fps 30 --capture " + folder +
                                " --frames " + std::to_string(kFrameLimit) +
                                (folder == "everything" ? " --draw-everything" : "") + " > player.out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(Root / "player.out");
  }
  int frames = 0;
  for (; fs::exists(frame("saved", frames)); ++frames)
    EXPECT_TRUE(ReadText(frame("saved", frames)) == ReadText(frame("everything", frames))) << "frame " << frames;
  EXPECT_GT(frames, 1);
  EXPECT_FALSE(fs::exists(frame("everything", frames))) << "as many frames either way";
}

// The guide's shows are the shows authors copy: the checker finds nothing in them, not even a warning.
TEST_P(GuideShowTest, VexaCheckFindsNothing) {
  const fs::path show = kBuiltDocs / GetParam().Folder.lexically_relative(kDocs);
  const std::string command =
      "'" VEXA_CHECK_PATH "' --werror '" + show.string() + "' > '" + (Root / "check.out").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(Root / "check.out");
  EXPECT_EQ(ReadText(Root / "check.out"), "vexa-check: 0 errors, 0 warnings\n");
}

// The pages that list the player's options list exactly those `vexa --help` prints, in their usage lines and in
// their tables.
TEST(Reference, OptionListsAreTheOnesVexaHelpPrints) {
  const fs::path out = ScratchFolder("vexa_docs_help_") / "help.txt";
  ASSERT_EQ(std::system(("'" VEXA_PATH "' --help > '" + out.string() + "'").c_str()), 0);
  const std::string help = ReadText(out);
  const std::set<std::string> options = OptionsOf(help, std::regex(R"(^  (--[a-z-]+))"));
  ASSERT_GT(options.size(), 3u) << help;
  std::set<std::string> usage = options;
  usage.erase("--help");
  usage.erase("--version");
  EXPECT_EQ(UsageOptionsOf(help), usage) << help;
  for (const fs::path& page : {kRoot / "README.md", kDocs / "reference" / "command-line.md"}) {
    const std::string text = ReadText(page);
    EXPECT_EQ(OptionsOf(text, std::regex(R"(^\| `(--[a-z-]+)[^`]*` \|)")), options) << page << ": its table of options";
    EXPECT_EQ(UsageOptionsOf(text), usage) << page << ": its usage lines";
  }
  fs::remove_all(out.parent_path());
}

// A picture missing from the pages is a gallery entry nobody sees: make-gallery was not run, or no page embeds it.
TEST_P(GuideShowTest, ItsPicturesAreMadeAndShownInTheGuide) {
  for (const std::string& picture : GetParam().Pictures) {
    EXPECT_TRUE(fs::exists(kDocs / "pictures" / picture)) << picture << ": run make docs";
    bool shown = false;
    for (const fs::path& file : MarkdownFiles())
      shown = shown || ReadText(file).find("pictures/" + picture) != std::string::npos;
    EXPECT_TRUE(shown) << "no page of docs/ shows pictures/" << picture;
  }
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideShowTest, ::testing::ValuesIn(GuideShows()), TestName);

TEST(GuideLinks, EveryRelativeLinkAndPictureExists) {
  for (const fs::path& file : MarkdownFiles()) {
    const std::string prose = ProseOf(ReadText(file));
    for (const std::string& link : LinksOf(prose)) {
      if (IsExternal(link)) continue;
      const std::string::size_type hash = link.find('#');
      const std::string path = link.substr(0, hash);
      const fs::path target = path.empty() ? file : file.parent_path() / path;
      EXPECT_TRUE(fs::exists(target)) << file << ": " << link;
      if (hash == std::string::npos || target.extension() != ".md" || !fs::exists(target)) continue;
      const std::set<std::string> anchors = AnchorsOf(ReadText(target));
      EXPECT_TRUE(anchors.count(link.substr(hash + 1))) << file << ": " << link << " names no heading";
    }
  }
}

// The fenced blocks of a page that follow a line "<!-- quote: PATH -->": the file PATH (relative to the page) and
// the block's text.
std::vector<std::pair<fs::path, std::string>> QuotesOf(const fs::path& page) {
  const std::regex marker(R"(^<!-- quote: (\S+) -->$)");
  std::vector<std::pair<fs::path, std::string>> quotes;
  std::istringstream in(ReadText(page));
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, marker)) continue;
    const fs::path source = page.parent_path() / match[1].str(); // match points into line, overwritten below
    std::string fence, block;
    EXPECT_TRUE(std::getline(in, fence) && fence.rfind("```", 0) == 0) << page << ": no code block after " << line;
    while (std::getline(in, line) && line.rfind("```", 0) != 0) block += line + "\n";
    quotes.emplace_back(source, block);
  }
  return quotes;
}

// A quoted block must stand word for word in its file, so what the pages teach is what the tested shows do.
TEST(GuideQuotes, EveryQuotedBlockIsInItsFile) {
  int quotes = 0;
  for (const fs::path& file : MarkdownFiles())
    for (const auto& [source, block] : QuotesOf(file)) {
      ++quotes;
      ASSERT_TRUE(fs::exists(source)) << file << ": " << source;
      EXPECT_TRUE(ReadText(source).find(block) != std::string::npos)
          << file << ": the block quoted from " << source << " is not in it:\n" << block;
    }
  EXPECT_GT(quotes, 0) << "the tutorial quotes its shows";
}

// A show typed from the tutorial is the show that was tested: each of its files is quoted whole.
TEST(GuideQuotes, TheTutorialQuotesWholeFiles) {
  const std::vector<std::pair<fs::path, std::string>> quotes = QuotesOf(kDocs / "tutorial.md");
  EXPECT_FALSE(quotes.empty());
  for (const auto& [source, block] : quotes) EXPECT_EQ(block, ReadText(source)) << source;
}
