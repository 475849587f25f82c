/*
 * Collects findings without repeats, counts and sorts them, and turns them into lines of text.
 */
#include "tools/check/check_report.h"

#include <algorithm>
#include <cstdio>

void CCheckReport::Add(const TSource& where, bool error, const std::string& text) {
  // Errors and warnings with the same text at the same place stay separate findings.
  for (const TFinding& f : Findings)
    if (f.File == where.File && f.Line == where.Line && f.Error == error && f.Text == text) return;
  Findings.push_back({where.File, where.Line, error, text});
}

std::vector<TFinding> CCheckReport::Sorted() const {
  // Sorts a copy, so Findings itself keeps the order in which findings were made.
  std::vector<TFinding> sorted = Findings;
  std::stable_sort(sorted.begin(), sorted.end(), [](const TFinding& a, const TFinding& b) {
    return a.File != b.File ? a.File < b.File : a.Line < b.Line;
  });
  return sorted;
}

int CCheckReport::Errors() const {
  return static_cast<int>(std::count_if(Findings.begin(), Findings.end(), [](const TFinding& f) { return f.Error; }));
}

int CCheckReport::Warnings() const { return static_cast<int>(Findings.size()) - Errors(); }

std::string FormatFinding(const TFinding& finding) {
  return finding.File + ":" + std::to_string(finding.Line) + ": " + (finding.Error ? "error: " : "warning: ") +
         finding.Text;
}

std::string Number(double v) {
  // %g keeps six significant digits: 0.50 gives "0.5", but 1234567 gives "1.23457e+06".
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
