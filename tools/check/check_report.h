#pragma once
// What a check found: one finding per proven mistake, printed as "FILE:LINE: error|warning: text" with FILE
// relative to the show folder.
#include <string>
#include <vector>

struct TFinding {
  std::string File;
  int Line = 0;
  bool Error = true;
  std::string Text;
};

// Where in the show a finding points.
struct TSource {
  std::string File;
  int Line = 0;
};

class CCheckReport {
 public:
  void Error(const TSource& where, const std::string& text) { Add(where, true, text); }
  void Warning(const TSource& where, const std::string& text) { Add(where, false, text); }
  void Add(const TSource& where, bool error, const std::string& text);

  // By file, then by line, each finding once; findings of one line keep the order they were made in.
  std::vector<TFinding> Sorted() const;
  int Errors() const;
  int Warnings() const;

 private:
  std::vector<TFinding> Findings;
};

std::string FormatFinding(const TFinding& finding);
// A number as findings write it: "0.5", "10", "-1".
std::string Number(double v);
