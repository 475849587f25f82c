/*
 * Turns the command line into a RunOptions and supplies the help text. ParseRunOptions walks the
 * arguments once; branches that need a value take it through the value lambda and check it, and
 * the first bad argument ends the walk with false and a message in error. Conditions that involve
 * several options are tested after the walk, so the order of those options does not matter.
 */
#include "core/run_options.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/video_capture.h"

// Settings that other code reads, as COscControl::Open does. ParseRunOptions does not touch it
// unless it is the object passed as options.
RunOptions g_Run;

namespace {

// Finite numbers only: "nan" and "inf" are no times, rates or counts.
bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  // value is overwritten even when the text is refused, so use it only on true. An empty text
  // leaves end at its start, and "12s" leaves a rest; both fail below.
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

bool IsFolder(const char* path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts; a path that does not exist does
  // not.
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// [HOST:]PORT, HOST possibly an IPv6 address in brackets.
bool ParseListenAddress(const std::string& text, std::string& host, int& port) {
  // The last colon splits, since an IPv6 host has colons of its own: "[::1]:9000" gives "[::1]"
  // and "9000", and the brackets are then taken off.
  const size_t colon = text.rfind(':');
  // Without a colon the whole text is the port and host keeps the value it came with.
  std::string portText = text;
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
  }
  double number = 0;
  // The range is tested before the cast, which is undefined for a double that does not fit an int.
  // "9000.5" fails the last comparison, and 0 passes.
  if (!ParseNumber(portText.c_str(), number) || number < 0 || number > 65535 || number != static_cast<int>(number))
    return false;
  port = static_cast<int>(number);
  return true;
}

bool ParseMode(const char* text, int& width, int& height) {
  // Read into locals so that width and height stay unchanged on a refusal.
  int w = 0, h = 0;
  char tail = 0;
  // The %c catches whatever follows the height: "800x600" converts 2 items, "800x600p" 3 and "800"
  // 1, so just the first passes. Each side must be 16 to 16384.
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

} // namespace

// This text repeats limits and defaults that ParseRunOptions enforces, such as 60 frames per
// second when capturing, so change both together. The string is a literal; the caller must not
// free it.
const char* RunOptionsUsage() {
  return "usage: vexa [SHOWDIR] [--mode WxH] [--window] [--headless]\n"
         "            [--capture OUT] [--fps N] [--start T] [--end T] [--loop A B] [--frames N]\n"
         "            [--range A B] [--preroll-limit S] [--list-feedback]\n"
         "            [--no-watch] [--script-budget S] [--source-limit MB]\n"
         "            [--freeframe-time-limit S] [--freeframe-in-process]\n"
         "            [--strict] [--verbose]\n"
         "            [--osc [HOST:]PORT] [--osc-record FILE] [--osc-replay FILE]\n"
         "            [--audio-in [DEVICE]] [--audio-in-plays-music] [--draw-everything]\n"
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
         "  --range A B    with --capture, write only the show's frames A to B (frame k at the start time\n"
         "                 plus k/N s), each equal to the same frame of a whole capture; a video must be\n"
         "                 .mkv and is written losslessly (FFV1, PCM sound) for joining\n"
         "  --preroll-limit S  with --range, draw at most S seconds before frame A to rebuild effects that\n"
         "                 feed back their own picture (default 10)\n"
         "  --list-feedback  print the show's frame count at --fps and the frame spans in which an effect\n"
         "                 that feeds back is in a layer, then quit\n"
         "  --no-watch     in a window, do not reload show files when they change\n"
         "  --script-budget S  stop demo.lua if loading the show takes longer than S seconds\n"
         "                 (default 10; 0: no limit)\n"
         "  --source-limit MB  refuse text sources (effects, includes, XML files, image lists, demo.lua)\n"
         "                 larger than MB megabytes (default 16)\n"
         "  --freeframe-time-limit S  end a FreeFrame plug-in that takes longer than S seconds for one\n"
         "                 call (default 2); its layer is then drawn with the plain filter\n"
         "  --freeframe-in-process  load FreeFrame plug-ins into the player instead of running each in a\n"
         "                 worker process of its own (a crash or hang in one then ends the show)\n"
         "  --strict       exit with status 1 when the log has any ERR line\n"
         "  --verbose      print on standard error where the time from start to the first frame went\n"
         "  --osc [HOST:]PORT  take OSC messages on this UDP port (0: one the system picks; the log says\n"
         "                 which), from this machine only unless HOST names another address to listen on\n"
         "                 (OSC has no authentication: anyone who reaches the port controls the show)\n"
         "  --osc-record FILE  write every OSC message applied, with its frame and show time\n"
         "  --osc-replay FILE  apply the messages of a recording at the frames (at the recording's --fps)\n"
         "                 or show times (at another rate) they were applied at\n"
         "  --audio-in [DEVICE]  take the spectrum from a capture device (default: the system's default\n"
         "                 input) instead of the music, which then does not play; \"--audio-in list\"\n"
         "                 prints the devices\n"
         "  --audio-in-plays-music  with --audio-in, play the show's music all the same\n"
         "  --draw-everything  (debug) work every frame out in full: no layer, object or draw is left out\n"
         "                 because it would change nothing; the frames are the same\n"
         "  --help         print this text\n"
         "  --version      print the version and exit\n"
         "\n"
         "Keys in a window:\n"
         "  Space          pause or resume (the music too)\n"
         "  Left, Right    go back or forward 1 second; with Shift 10 seconds\n"
         "  Home           go to the start\n"
         "  L              first press: loop from here; second: loop up to here; third: stop looping\n"
         "  M              show or hide the error and warning lines of the log over the picture\n"
         "  O              show or hide the line with the OSC port and the last message received\n"
         "  Escape         quit\n";
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
  // Starts from the defaults, so nothing survives from an earlier call. After a failure options
  // holds what was read up to the bad argument.
  options = RunOptions{};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Advances i past the value, so the loop does not meet it as an argument of its own. A leading
    // dash is accepted, which lets "--start -5" through.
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
    // A length of time up to a day.
    auto seconds = [&](double& out) {
      // value has to come first, as it sets text. 0 is in range, which --script-budget relies on
      // to mean no limit.
      if (!value(text)) return false;
      if (!ParseNumber(text, number) || !(number >= 0 && number <= 86400)) {
        error = std::string("bad ") + arg + " '" + text + "': expected seconds between 0 and 86400";
        return false;
      }
      out = number;
      return true;
    };
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      // Only noted here: the walk goes on, and a bad argument after it still returns false.
      options.Help = true;
    } else if (!std::strcmp(arg, "--version")) {
      options.Version = true;
    } else if (!std::strcmp(arg, "--window")) {
      options.Windowed = true;
      // A window counts as a mode given, with Width and Height left as they are.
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
      // 0 is refused because Fps == 0 stands for no rate given, as the default of 60 below relies
      // on.
      if (!ParseNumber(text, number) || number <= 0 || number > 1000) {
        error = std::string("bad --fps '") + text + "': expected frames per second between 0 and 1000";
        return false;
      }
      options.Fps = number;
    } else if (!std::strcmp(arg, "--start") || !std::strcmp(arg, "--end")) {
      // The third character tells "--start" from "--end".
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
      // The order matters: the first call takes A and the second B. With "--loop 5" at the end the
      // second fails and the error says that --loop needs a value.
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
      // The cast cuts off the fraction, so 12.5 compares unequal to 12 and is refused.
      if (!ParseNumber(text, number) || number < 0 || number != static_cast<long>(number)) {
        error = std::string("bad --frames '") + text + "': expected a whole number";
        return false;
      }
      options.Frames = static_cast<long>(number);
    } else if (!std::strcmp(arg, "--range")) {
      const char* last = nullptr;
      double from = 0, to = 0;
      if (!value(text) || !value(last)) return false;
      // to needs no test against 0, being at least from. With to at most 1e12 both fit an int64_t
      // exactly. "10 10" is a range of one frame.
      if (!ParseNumber(text, from) || !ParseNumber(last, to) || from < 0 || from != std::floor(from) ||
          to != std::floor(to) || to < from || to > 1e12) {
        error = std::string("bad --range '") + text + "' '" + last +
                "': expected two frame numbers, the first not after the second";
        return false;
      }
      options.RangeGiven = true;
      options.RangeFirst = static_cast<int64_t>(from);
      options.RangeLast = static_cast<int64_t>(to);
    } else if (!std::strcmp(arg, "--preroll-limit")) {
      if (!seconds(options.PrerollLimit)) return false;
    } else if (!std::strcmp(arg, "--list-feedback")) {
      options.ListFeedback = true;
      // Needs no window; the rate it counts frames at is filled in after the walk if --fps is
      // missing.
      options.Headless = true;
    } else if (!std::strcmp(arg, "--script-budget")) {
      if (!seconds(options.ScriptBudget)) return false;
    } else if (!std::strcmp(arg, "--freeframe-time-limit")) {
      if (!value(text)) return false;
      // Unlike the limits read by seconds, 0 is refused here, so that lambda cannot be used.
      if (!ParseNumber(text, number) || !(number > 0 && number <= 86400)) {
        error = std::string("bad --freeframe-time-limit '") + text + "': expected seconds above 0, at most 86400";
        return false;
      }
      options.FreeframeTimeLimit = number;
    } else if (!std::strcmp(arg, "--freeframe-in-process")) {
      options.FreeframeInProcess = true;
    } else if (!std::strcmp(arg, "--source-limit")) {
      if (!value(text)) return false;
      if (!ParseNumber(text, number) || !(number > 0 && number <= 4096)) {
        error = std::string("bad --source-limit '") + text + "': expected megabytes above 0, at most 4096";
        return false;
      }
      // A megabyte is 1048576 bytes: 16 gives 16777216, and 0.5 gives 524288.
      options.SourceLimitBytes = static_cast<size_t>(number * (1 << 20));
    } else if (!std::strcmp(arg, "--strict")) {
      options.Strict = true;
    } else if (!std::strcmp(arg, "--verbose")) {
      options.Verbose = true;
    } else if (!std::strcmp(arg, "--osc")) {
      if (!value(text)) return false;
      if (!ParseListenAddress(text, options.OscHost, options.OscPort)) {
        error = std::string("bad --osc '") + text + "': expected a port, or HOST:PORT, for example 9000";
        return false;
      }
    } else if (!std::strcmp(arg, "--audio-in")) {
      // In "--audio-in shows/demo" an existing folder is left for the ShowDir branch on the next
      // turn, while "--audio-in list", with no folder of that name, stores "list" as the device.
      options.AudioIn = true;
      // The device is optional: what follows is an option, or the show's folder, or the device's name.
      if (i + 1 < argc && argv[i + 1][0] != '-' && !IsFolder(argv[i + 1])) options.AudioInDevice = argv[++i];
      // A device named "default" and no device at all both end as an empty name.
      if (options.AudioInDevice == "default") options.AudioInDevice.clear();
    } else if (!std::strcmp(arg, "--audio-in-plays-music")) {
      options.AudioInPlaysMusic = true;
    } else if (!std::strcmp(arg, "--osc-record") || !std::strcmp(arg, "--osc-replay")) {
      // Character 8 is 'c' in "--osc-record" and 'p' in "--osc-replay".
      if (!value(text)) return false;
      (arg[8] == 'c' ? options.OscRecord : options.OscReplay) = text;
    } else if (!std::strcmp(arg, "--draw-everything")) {
      options.DrawEverything = true;
    } else if (arg[0] == '-') {
      // Has to come after the known options. A show folder whose name starts with a dash must be
      // written with a path, such as "./-show".
      error = std::string("unknown option '") + arg + "'";
      return false;
    } else if (options.ShowDir.empty()) {
      options.ShowDir = arg;
    } else {
      error = std::string("more than one show folder: '") + options.ShowDir + "' and '" + arg + "'";
      return false;
    }
  }
  // Runs after the walk, as --capture may come before or after --fps: "--fps 25 --capture out"
  // keeps 25, "--capture out" alone gets 60.
  if ((!options.Capture.empty() || options.ListFeedback) && options.Fps == 0) options.Fps = 60;
  if (options.RangeGiven && options.Capture.empty()) {
    error = "--range needs --capture";
    return false;
  }
  // A folder of PNG files passes, as its name is no video name; "part.mkv" passes too, "part.mp4"
  // does not.
  if (options.RangeGiven && CVideoCapture::IsVideoName(options.Capture) && !CVideoCapture::IsMatroskaName(options.Capture)) {
    error = "--range writes a video as a lossless Matroska chunk: name it .mkv, not '" + options.Capture + "'";
    return false;
  }
  return true;
}
