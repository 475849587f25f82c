#pragma once
// The output-window shell: opens the log, the window, the renderer and the sound system, and turns window
// input into the engine's few reactions (Escape quits, a left-button drag moves the window).
#include <csignal>
#include <vector>

#include "base/display_settings.h"
#include "platform/system/win_types.h"

struct SysEvent;

// Any non-zero value ends the main loop (and a running show script); set from signal handlers too.
extern volatile std::sig_atomic_t QuitRequested;

// A key pressed in a window, for the show's authoring keys.
struct TKeyPress {
  int Key; // Windows virtual-key code
  bool Shift;
};

class CWindow {
 public:
  // x or y of -1 centres the window on that axis. Headless runs (see RunOptions) open no window.
  static bool Open(const TDisplaySettings* s, int x, int y, HINSTANCE instance, bool logToDebugger, bool sound);
  static void Close();
  // Handles every pending window message; never waits.
  static void PumpMessages();
  // The window procedure's reactions, one event at a time.
  static void HandleEvent(const SysEvent& event);

  static bool IsOpen;
  static HINSTANCE Instance;
  static HWND Window;
  static TDisplaySettings Settings;
  static bool Draggable;
  static bool Dragging;
  static bool Sound;
  static int32_t X, Y, W, H;
  static int32_t DragX, DragY;
  // Keys other than Escape, pressed since they were last taken; only a window (not full screen) collects them.
  static std::vector<TKeyPress> KeyPresses;
};
