/*
 * Collects what the engine logs during a load and turns it into findings. The constructor makes
 * the object Current and installs Listen, which stores each line with the folder of that moment.
 * Finish detaches the listener, joins each failure with its detail lines and asks Locate for the
 * best place to point at. There is one Current, so lifetimes must not overlap: a second log would
 * take over the lines, and finishing either one stops the collecting.
 */
#include "tools/check/load_log.h"

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

#include "base/log.h"
#include "platform/system/data_path.h"

namespace fs = std::filesystem;

namespace {

CLoadLog* Current = nullptr;

// The words of a message, without the punctuation around them: "(in", "filters\glow.xml," give "in",
// "filters\glow.xml".
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    while (!word.empty() && std::strchr("(),;'\"", word.front())) word.erase(0, 1);
    while (!word.empty() && std::strchr("(),;:'\".", word.back())) word.pop_back();
    // Words of one or two characters are dropped, since they would match XML values that have
    // nothing to do with the message.
    if (word.size() >= 3) words.push_back(word);
  }
  return words;
}

} // namespace

std::string ShowRelative(const std::string& showRoot, const std::string& directory, const std::string& file) {
  std::error_code error;
  // An absolute file replaces directory in the join, so both forms work. The result has links and
  // ".." resolved, and showRoot must be in that form too, because lexically_relative compares the
  // paths as text.
  const fs::path path = fs::weakly_canonical(fs::path(directory) / file, error);
  if (error) return {};
  const fs::path relative = path.lexically_relative(showRoot);
  // A path that starts with ".." has left the show: from /shows/a, the file /shows/b/x.fx becomes
  // ../b/x.fx and gives an empty result.
  if (relative.empty() || *relative.begin() == "..") return {};
  return relative.generic_string();
}

CLoadLog::CLoadLog(CCheckReport& report, const std::string& showRoot, const TSource& where, const std::string& about,
                   const std::string& file)
    : Report(report), ShowRoot(showRoot), Where(where), About(about), File(file) {
  Current = this;
  LogSetListener(Listen);
}

void CLoadLog::Listen(const char* message) {
  if (!Current) return;
  std::error_code error;
  Current->Lines.push_back({message, fs::current_path(error).string()});
}

std::string CLoadLog::ShowFile(const std::string& directory, const std::string& name) const {
  for (const std::string& from : {directory, ShowRoot}) {
    const std::string resolved = ResolveDataPath(from + "/" + name);
    std::error_code error;
    if (fs::is_regular_file(resolved, error)) return ShowRelative(ShowRoot, ".", resolved);
  }
  return {};
}

TSource CLoadLog::Locate(const std::string& text, const std::string& directory) const {
  // "file.fx(12" or "file.fx:12" with a file of the show: a compiler's message.
  static const std::regex reference(R"(([A-Za-z0-9_.\-/\\]+\.[A-Za-z0-9]+)(?:\(|:)([0-9]+))");
  for (std::sregex_iterator m(text.begin(), text.end(), reference), end; m != end; ++m) {
    const std::string file = ShowFile(directory, (*m)[1].str());
    if (!file.empty()) return {file, std::stoi((*m)[2].str())};
  }
  // Otherwise the XML line that holds a name the message gives ("FXColour" in fxclass="FXColour", "glass.png" in
  // <fxfile>glass.png</fxfile>), in the layout or in a show file the message names.
  const std::vector<std::string> words = WordsOf(text);
  std::vector<std::string> files;
  if (!File.empty()) files.push_back(File);
  // The filter file a layout names is loaded with it.
  std::ifstream layout(ShowRoot + "/" + File);
  static const std::regex filter(R"re(<filter\s+name="([^"]+)")re");
  std::smatch named;
  for (std::string line; !File.empty() && std::getline(layout, line);)
    if (std::regex_search(line, named, filter)) {
      const std::string file = ShowFile(ShowRoot, "filters/" + named[1].str());
      if (!file.empty()) files.push_back(file);
    }
  for (const std::string& word : words) {
    const std::string file = ShowFile(directory, word);
    if (!file.empty() && fs::path(file).extension() == ".xml") files.push_back(file);
  }
  // Words form the outer loop, so the earliest word of the message found in any file wins; for one
  // word, the layout is searched before the other files.
  for (const std::string& word : words)
    for (const std::string& file : files) {
      std::ifstream in(ShowRoot + "/" + file);
      int number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        // The word must be the whole attribute value or element text: "glass.png" matches
        // >glass.png< but not >old/glass.png<.
        if (line.find("\"" + word + "\"") != std::string::npos || line.find(">" + word + "<") != std::string::npos)
          return {file, number};
      }
    }
  return Where;
}

bool CLoadLog::Logged(const std::string& text) const {
  for (const TLine& line : Lines)
    if (line.Text.find(text) != std::string::npos) return true;
  return false;
}

bool CLoadLog::Finish() {
  // The destructor calls this as well; a repeated call adds nothing and returns false, so the
  // outcome comes from the first call alone.
  if (Finished) return false;
  Finished = true;
  // Detached before the findings are made, so nothing logged meanwhile can grow Lines while the
  // loop below walks it.
  LogSetListener(nullptr);
  Current = nullptr;
  bool failed = false;
  bool error = false;
  std::string pending, directory;
  auto flush = [&] {
    if (pending.empty()) return;
    Report.Add(Locate(pending, directory), error, About + ": " + pending);
    failed = failed || error;
    pending.clear();
  };
  for (const TLine& line : Lines) {
    std::string text = line.Text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const bool isError = strncasecmp(text.c_str(), "ERR: ", 5) == 0;
    if (isError || strncasecmp(text.c_str(), "WAR: ", 5) == 0) {
      // The previous failure must go out before error, pending and directory are overwritten, as
      // flush reads all three.
      flush();
      error = isError;
      pending = text.substr(5);
      directory = line.Directory;
    } else if (!pending.empty() && LogIsDetail(text.c_str())) {
      // What a failure writes after it: where a file was looked for, why a library did not load, a compile error.
      pending += " (" + text.substr(text.find_first_not_of(' ')) + ")";
    }
  }
  // The last failure has no later one to push it out.
  flush();
  return failed;
}
