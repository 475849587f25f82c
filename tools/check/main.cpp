// vexa-check: checks a show folder without playing it and reports each mistake it can prove, one line each.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/check/check_report.h"
#include "tools/check/show_checker.h"

namespace {

const char kUsage[] =
    "usage: vexa-check [--werror] [--script-budget S] SHOWDIR\n"
    "\n"
    "Loads the show in SHOWDIR as vexa does, on a headless device, without playing it, and prints every\n"
    "mistake it can prove as FILE:LINE: error|warning: text (FILE relative to the show folder).\n"
    "\n"
    "  --werror   warnings count as errors for the exit status\n"
    "  --script-budget S  stop demo.lua once it has run S seconds (default 10, as vexa); loading does not count\n"
    "  --help     print this text\n"
    "\n"
    "Exit status: 0 when the show has no error, 1 when it has one, 2 when it could not be checked.\n";

} // namespace

int main(int argc, char** argv) {
  bool werror = false;
  double budget = 10;
  std::string show;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--werror") == 0) {
      werror = true;
    } else if (std::strcmp(argv[i], "--script-budget") == 0) {
      char* end = nullptr;
      // With no value after the option, end stays null and the test below rejects it like a
      // malformed number.
      budget = i + 1 < argc ? std::strtod(argv[++i], &end) : 0;
      // *end refuses trailing text such as "10s". The negated range also refuses NaN, which fails
      // both comparisons, and anything above 86400.
      if (!end || *end || !(budget > 0 && budget <= 86400)) {
        std::fprintf(stderr, "vexa-check: --script-budget needs seconds above 0\n\n%s", kUsage);
        return 2;
      }
    } else if (argv[i][0] == '-' || !show.empty()) {
      std::fprintf(stderr, "vexa-check: unexpected argument '%s'\n\n%s", argv[i], kUsage);
      return 2;
    } else {
      show = argv[i];
    }
  }
  if (show.empty()) {
    std::fprintf(stderr, "vexa-check: which show? name its folder\n\n%s", kUsage);
    return 2;
  }
  // Must come before the checker is made: the checks open layouts by paths relative to the show
  // folder.
  if (chdir(show.c_str()) != 0) {
    std::fprintf(stderr, "vexa-check: cannot enter the show folder '%s'\n", show.c_str());
    return 2;
  }
  CCheckReport report;
  {
    // The inner scope destroys the checker before the findings are printed; report is declared
    // outside it because the checker is given it to fill.
    CShowChecker checker(report, budget);
    if (!checker.Check()) {
      // These findings go to stderr, so stdout stays empty when the show could not be checked.
      for (const TFinding& finding : report.Sorted()) std::fprintf(stderr, "%s\n", FormatFinding(finding).c_str());
      std::fprintf(stderr, "vexa-check: no graphics device to load the show on\n");
      return 2;
    }
  }
  for (const TFinding& finding : report.Sorted()) std::printf("%s\n", FormatFinding(finding).c_str());
  // Empties the buffer first, so the summary on stderr follows the findings when both streams
  // share a terminal.
  std::fflush(stdout);
  const int errors = report.Errors(), warnings = report.Warnings();
  std::fprintf(stderr, "vexa-check: %d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
               warnings == 1 ? "" : "s");
  // The conditional applies to the whole test: 0 errors and 2 warnings give 0, or 1 with --werror.
  return errors > 0 || (werror && warnings > 0) ? 1 : 0;
}
