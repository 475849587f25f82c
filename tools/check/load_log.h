#pragma once
// While a show loads, the engine writes its "ERR: " and "WAR: " lines to the log; a checker turns each, with the
// lines that explain it, into a finding. One that names a file of the show with a line number ("glow.fx(12): ...")
// points there; one that names what an XML line of the layout (or of a show file it names) holds points at that
// line; any other at the script line that started the load.
#include <string>
#include <vector>

#include "tools/check/check_report.h"

class CLoadLog {
 public:
  // Collects the log lines from here until Finish; showRoot is the show folder's absolute path, file the layout
  // being loaded (relative to the show), if any.
  CLoadLog(CCheckReport& report, const std::string& showRoot, const TSource& where, const std::string& about,
           const std::string& file = "");
  ~CLoadLog() { Finish(); }
  CLoadLog(const CLoadLog&) = delete;
  CLoadLog& operator=(const CLoadLog&) = delete;
  // Turns the lines collected into findings; true when there was an error among them.
  bool Finish();
  // Whether a line collected so far holds text.
  bool Logged(const std::string& text) const;

 private:
  struct TLine {
    std::string Text;
    std::string Directory; // the current folder when it was written: the loader names files from there
  };
  static void Listen(const char* message);
  // Where a finding with this text, logged from directory, points.
  TSource Locate(const std::string& text, const std::string& directory) const;
  // The show file named (from directory, or from the show folder), relative to the show; empty when none.
  std::string ShowFile(const std::string& directory, const std::string& name) const;

  CCheckReport& Report;
  std::string ShowRoot;
  TSource Where;
  std::string About;
  std::string File;
  std::vector<TLine> Lines;
  bool Finished = false;
};

// The path of file (absolute, or named from directory) relative to the show folder; empty when it is outside it.
std::string ShowRelative(const std::string& showRoot, const std::string& directory, const std::string& file);
