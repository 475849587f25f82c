#pragma once
// The log's error and warning lines of the last seconds, and the errors of files that failed to reload, drawn
// over the picture so that an author sees a broken file without reading the log.
#include <chrono>
#include <deque>
#include <map>
#include <string>

class CFont;
class CRenderer;

class CScreenMessages {
 public:
  using TClock = std::chrono::steady_clock;

  // Collects the log's "ERR: " and "WAR: " lines from now on.
  void Attach();
  void Detach();
  // One log message; lines without those prefixes are not kept.
  void Add(const std::string& message, TClock::time_point now);
  // A file's error stays on screen until Unpin: a reload that failed shows until the next good one.
  void Pin(const std::string& file, const std::string& error);
  // A good version of the file is loaded: its pinned error goes, and so do the lines of the show's loading that
  // name it.
  void Unpin(const std::string& file);
  // What the show's loading logged (the script run): its errors and warnings, each with the lines that explain
  // it, stay on screen until the show loads again.
  void PinLoad(const std::string& log);
  void Clear();
  // Between the two calls every log message is also kept, to pin what a failed load said.
  void BeginCapture();
  std::string EndCapture();
  // The lines to show at now: the pinned errors, then the recent log lines, oldest first.
  std::deque<std::string> Lines(TClock::time_point now);
  // A status line (the OSC listener's last message) shown under the others for a few seconds from now.
  void ShowStatus(const std::string& line);
  // The status line to show at now; empty once its time is over.
  std::string Status(TClock::time_point now) const;
  // Draws the lines when Visible, the status line when StatusVisible.
  void Draw(CRenderer& renderer, CFont& font);

  bool Visible = false;
  bool StatusVisible = false;

 private:
  struct TLine {
    std::string Text;
    TClock::time_point Time;
  };
  std::deque<TLine> Recent;
  std::map<std::string, std::string> Pinned; // by file; the show's loading under ""
  TLine StatusLine;
  bool Capturing = false;
  std::string Captured;
};

extern CScreenMessages g_ScreenMessages;
