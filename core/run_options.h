#pragma once
// How this run was asked to play: the command line, for real use and for tests.
#include <cstdint>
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
  bool RangeGiven = false;   // --range: capture only the frames RangeFirst..RangeLast of the show
  int64_t RangeFirst = 0, RangeLast = 0;
  double PrerollLimit = 10;  // seconds a range may draw before its first frame to rebuild feedback effects
  bool ListFeedback = false; // print the show's frame count and the frames that feed back, then quit
  double ScriptBudget = 10;  // seconds the show script may run while loading; 0: no limit
  double FreeframeTimeLimit = 2; // seconds a FreeFrame plug-in's worker may take for one call
  bool FreeframeInProcess = false; // FreeFrame plug-ins in the player's process instead of workers
  size_t SourceLimitBytes = kDefaultSourceLimitBytes; // the largest text source a reader takes
  bool Strict = false;       // any ERR line makes the exit status 1
  bool Verbose = false;      // print where the start-up time went
  std::string OscHost = "127.0.0.1"; // --osc: where to listen; the machine itself unless named
  int OscPort = -1;          // -1: no OSC; 0: a port the system chooses
  std::string OscRecord;     // write every applied OSC message here
  std::string OscReplay;     // apply the messages of this recording
  bool AudioIn = false;      // the spectrum comes from a capture device, not the music
  std::string AudioInDevice; // empty: the default device; "list": print the devices
  bool AudioInPlaysMusic = false; // with AudioIn, the music plays all the same
  bool DrawEverything = false; // debug: work every frame out in full, leaving nothing out that could be saved
  bool Help = false;
  bool Version = false;
};

// The options of this process, set once by the entry point.
extern RunOptions g_Run;

// False with a message in error when the arguments are not understood.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);
const char* RunOptionsUsage();
