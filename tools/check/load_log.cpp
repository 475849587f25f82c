#include "tools/check/load_log.h"

#include <strings.h>

#include <filesystem>
#include <regex>
#include <system_error>

#include "base/log.h"
#include "platform/system/data_path.h"

namespace fs = std::filesystem;

namespace {

CLoadLog* Current = nullptr;

} // namespace

std::string ShowRelative(const std::string& showRoot, const std::string& directory, const std::string& file) {
  std::error_code error;
  const fs::path path = fs::weakly_canonical(fs::path(directory) / file, error);
  if (error) return {};
  const fs::path relative = path.lexically_relative(showRoot);
  if (relative.empty() || *relative.begin() == "..") return {};
  return relative.generic_string();
}

CLoadLog::CLoadLog(CCheckReport& report, const std::string& showRoot, const TSource& where, const std::string& about)
    : Report(report), ShowRoot(showRoot), Where(where), About(about) {
  Current = this;
  LogSetListener(Listen);
}

void CLoadLog::Listen(const char* message) {
  if (!Current) return;
  std::error_code error;
  Current->Lines.push_back({message, fs::current_path(error).string()});
}

TSource CLoadLog::Locate(const TLine& line) const {
  // "file.fx(12" or "file.fx:12" with a file of the show.
  static const std::regex reference(R"(([A-Za-z0-9_.\-/\\]+\.[A-Za-z0-9]+)(?:\(|:)([0-9]+))");
  for (std::sregex_iterator m(line.Text.begin(), line.Text.end(), reference), end; m != end; ++m) {
    const std::string resolved = ResolveDataPath(line.Directory + "/" + (*m)[1].str());
    std::error_code error;
    if (!fs::is_regular_file(resolved, error)) continue;
    const std::string file = ShowRelative(ShowRoot, ".", resolved);
    if (!file.empty()) return {file, std::stoi((*m)[2].str())};
  }
  return Where;
}

bool CLoadLog::Finish() {
  if (Finished) return false;
  Finished = true;
  LogSetListener(nullptr);
  Current = nullptr;
  bool failed = false;
  TSource last;
  bool lastError = false;
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    Report.Add(last, lastError, pending);
    failed = failed || lastError;
    pending.clear();
  };
  for (const TLine& line : Lines) {
    std::string text = line.Text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const bool error = strncasecmp(text.c_str(), "ERR: ", 5) == 0;
    const bool warning = strncasecmp(text.c_str(), "WAR: ", 5) == 0;
    if (error || warning) {
      flush();
      last = Locate(line);
      lastError = error;
      pending = About + ": " + text.substr(5);
    } else if (!pending.empty() && LogIsDetail(line.Text.c_str())) {
      // What a failure writes after it: where a file was looked for, why a library did not load, a compile error.
      const TSource detail = Locate(line);
      if (detail.File != Where.File || detail.Line != Where.Line) last = detail;
      pending += " (" + text.substr(text.find_first_not_of(' ')) + ")";
    }
  }
  flush();
  return failed;
}
