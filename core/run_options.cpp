#include "core/run_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

RunOptions g_Run;

namespace {

// Finite numbers only: "nan" and "inf" are no times, rates or counts.
bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

bool ParseMode(const char* text, int& width, int& height) {
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

} // namespace

const char* RunOptionsUsage() {
  return "usage: vexa [SHOWDIR] [--mode WxH] [--window] [--headless]\n"
         "            [--capture OUT] [--fps N] [--start T] [--end T] [--loop A B] [--frames N]\n"
         "            [--no-watch] [--script-budget S] [--source-limit MB] [--strict] [--verbose]\n"
         "\n"
         "  SHOWDIR        the show's folder (default: the current directory)\n"
         "  --mode WxH     play at this resolution without the setup dialog (full-screen unless --window)\n"
         "  --window       play in a window (the log then goes to standard error)\n"
         "  --headless     no window and no dialog: render offscreen\n"
         "  --capture OUT  write every frame: a folder gets numbered PNG files, a name ending in\n"
         "                 .mp4, .mkv or .webm a video with the show's music\n"
         "  --fps N        advance the show clock exactly 1/N s per frame (default 60 when capturing)\n"
         "  --start T      start the show at T seconds: everything due by then has happened, as if it had\n"
         "                 played from its start (before the script's start time: start there instead)\n"
         "  --end T        end the show at T seconds instead of the script's end time\n"
         "  --loop A B     play the show from A to B seconds over and over, music included\n"
         "  --frames N     stop after N frames\n"
         "  --no-watch     in a window, do not reload show files when they change\n"
         "  --script-budget S  stop demo.lua if loading the show takes longer than S seconds\n"
         "                 (default 10; 0: no limit)\n"
         "  --source-limit MB  refuse text sources (effects, includes, XML files, image lists, demo.lua)\n"
         "                 larger than MB megabytes (default 16)\n"
         "  --strict       exit with status 1 when the log has any ERR line\n"
         "  --verbose      print on standard error where the time from start to the first frame went\n"
         "  --help         print this text\n"
         "\n"
         "Keys in a window:\n"
         "  Space          pause or resume (the music too)\n"
         "  Left, Right    go back or forward 1 second; with Shift 10 seconds\n"
         "  Home           go to the start\n"
         "  L              first press: loop from here; second: loop up to here; third: stop looping\n"
         "  M              show or hide the error and warning lines of the log over the picture\n"
         "  Escape         quit\n";
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
  options = RunOptions{};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* text = nullptr;
    double number = 0;
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      options.Help = true;
    } else if (!std::strcmp(arg, "--window")) {
      options.Windowed = true;
      options.ModeGiven = true;
    } else if (!std::strcmp(arg, "--headless")) {
      options.Headless = true;
    } else if (!std::strcmp(arg, "--mode")) {
      if (!value(text)) return false;
      if (!ParseMode(text, options.Width, options.Height)) {
        error = std::string("bad --mode '") + text + "': expected WIDTHxHEIGHT, for example 800x600";
        return false;
      }
      options.ModeGiven = true;
    } else if (!std::strcmp(arg, "--capture")) {
      if (!value(text)) return false;
      options.Capture = text;
    } else if (!std::strcmp(arg, "--fps")) {
      if (!value(text)) return false;
      if (!ParseNumber(text, number) || number <= 0 || number > 1000) {
        error = std::string("bad --fps '") + text + "': expected frames per second between 0 and 1000";
        return false;
      }
      options.Fps = number;
    } else if (!std::strcmp(arg, "--start") || !std::strcmp(arg, "--end")) {
      bool start = arg[2] == 's';
      if (!value(text)) return false;
      if (!ParseNumber(text, number)) {
        error = std::string("bad ") + arg + " '" + text + "': expected seconds";
        return false;
      }
      (start ? options.StartGiven : options.EndGiven) = true;
      (start ? options.Start : options.End) = static_cast<float>(number);
    } else if (!std::strcmp(arg, "--loop")) {
      const char* to = nullptr;
      double from = 0, until = 0;
      if (!value(text) || !value(to)) return false;
      if (!ParseNumber(text, from) || !ParseNumber(to, until) || !(from < until)) {
        error = std::string("bad --loop '") + text + "' '" + to + "': expected two times in seconds, the first earlier";
        return false;
      }
      options.LoopGiven = true;
      options.LoopFrom = static_cast<float>(from);
      options.LoopTo = static_cast<float>(until);
    } else if (!std::strcmp(arg, "--no-watch")) {
      options.NoWatch = true;
    } else if (!std::strcmp(arg, "--frames")) {
      if (!value(text)) return false;
      if (!ParseNumber(text, number) || number < 0 || number != static_cast<long>(number)) {
        error = std::string("bad --frames '") + text + "': expected a whole number";
        return false;
      }
      options.Frames = static_cast<long>(number);
    } else if (!std::strcmp(arg, "--script-budget")) {
      if (!value(text)) return false;
      if (!ParseNumber(text, number) || !(number >= 0 && number <= 86400)) {
        error = std::string("bad --script-budget '") + text + "': expected seconds between 0 and 86400";
        return false;
      }
      options.ScriptBudget = number;
    } else if (!std::strcmp(arg, "--source-limit")) {
      if (!value(text)) return false;
      if (!ParseNumber(text, number) || !(number > 0 && number <= 4096)) {
        error = std::string("bad --source-limit '") + text + "': expected megabytes above 0, at most 4096";
        return false;
      }
      options.SourceLimitBytes = static_cast<size_t>(number * (1 << 20));
    } else if (!std::strcmp(arg, "--strict")) {
      options.Strict = true;
    } else if (!std::strcmp(arg, "--verbose")) {
      options.Verbose = true;
    } else if (arg[0] == '-') {
      error = std::string("unknown option '") + arg + "'";
      return false;
    } else if (options.ShowDir.empty()) {
      options.ShowDir = arg;
    } else {
      error = std::string("more than one show folder: '") + options.ShowDir + "' and '" + arg + "'";
      return false;
    }
  }
  if (!options.Capture.empty() && options.Fps == 0) options.Fps = 60;
  return true;
}
