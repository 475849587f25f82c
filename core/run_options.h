#pragma once
// How this run was asked to play: the command line, for real use and for tests.
#include <string>

#include "platform/system/readable_file.h"

struct RunOptions {
  std::string ShowDir;       // empty: the current directory
  bool ModeGiven = false;    // --mode or --window: skip the setup dialog
  int Width = 640, Height = 480;
  bool Windowed = false;
  bool Headless = false;     // no window and no dialog; render offscreen
  std::string Capture;       // folder of PNG frames, or a .mp4/.mkv/.webm video
  double Fps = 0;            // fixed show-clock step per frame; 0: real time (60 when capturing)
  bool StartGiven = false, EndGiven = false;
  float Start = 0, End = 0;  // override the script's times
  bool LoopGiven = false;
  float LoopFrom = 0, LoopTo = 0; // --loop: play this range over and over
  bool NoWatch = false;      // no reload of changed show files in a window
  long Frames = -1;          // stop after this many frames; -1: no limit
  double ScriptBudget = 10;  // seconds the show script may run while loading; 0: no limit
  size_t SourceLimitBytes = kDefaultSourceLimitBytes; // the largest text source a reader takes
  bool Strict = false;       // any ERR line makes the exit status 1
  bool Verbose = false;      // print where the start-up time went
  bool Help = false;
};

// The options of this process, set once by the entry point.
extern RunOptions g_Run;

// False with a message in error when the arguments are not understood.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);
const char* RunOptionsUsage();
