#include "core/window.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/log.h"
#include "base/text.h"
#include "core/music.h"
#include "core/run_options.h"
#include "core/startup_report.h"
#include "platform/system/window.h"
#include "render/renderer.h"

volatile std::sig_atomic_t QuitRequested = 0;

bool CWindow::IsOpen = false;
HINSTANCE CWindow::Instance = nullptr;
HWND CWindow::Window = nullptr;
TDisplaySettings CWindow::Settings;
bool CWindow::Draggable = false;
bool CWindow::Dragging = false;
bool CWindow::Sound = false;
int32_t CWindow::X = 0, CWindow::Y = 0, CWindow::W = 0, CWindow::H = 0;
int32_t CWindow::DragX = 0, CWindow::DragY = 0;
std::vector<TKeyPress> CWindow::KeyPresses;

namespace {

constexpr unsigned kFixedStepSeed = 1;

// "myshow - vexa": the show's folder (the current directory once the show is entered) names the window.
std::string ShowWindowTitle() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  const std::string name = error ? std::string() : folder.filename().string();
  return name.empty() ? "vexa" : name + " - vexa";
}

} // namespace

bool CWindow::Open(const TDisplaySettings* s, int x, int y, HINSTANCE instance, bool logToDebugger, bool sound) {
  if (IsOpen) Close();
  if (!s) return false;
  Settings = *s;
  Instance = instance;
  Sound = sound;
  Draggable = true;
  Dragging = false;

  DetectDecimalSeparator();
  // A fixed-step run (a capture) draws its random numbers from a fixed seed, so that it gives the same frames
  // every time; a live show takes its seed from the clock.
  std::srand(g_Run.Fps > 0 ? kFixedStepSeed : static_cast<unsigned>(std::time(nullptr)));
  LogOpen(logToDebugger ? LOG_DEBUGGER : LOG_FILE, "Log.txt");

  W = Settings.Width;
  H = Settings.Height;

  // A headless run never connects to the display: when a display it had opened goes away, the X library ends
  // the process in the middle of the show.
  if (!g_Run.Headless) {
    int screenWidth, screenHeight, refresh;
    SysGetDesktopMode(screenWidth, screenHeight, refresh);
    X = x == -1 ? (screenWidth - W) >> 1 : x;
    Y = y == -1 ? (screenHeight - H) >> 1 : y;
    SysShowCursor(false);
    Window = SysCreateWindow(X, Y, W, H, Settings.FullScreen != 0);
    if (!Window) {
      LogPrint("ERR: Can't initialize output window\n");
      LogClose();
      return false;
    }
    SysSetWindowTitle(Window, ShowWindowTitle().c_str());
    SysShowCursor(false);
  }

  const bool rendering = g_Renderer.Init(&Settings, Window);
  MarkStartupPhase("window and graphics");
  if (!rendering) {
    SysDestroyWindow(Window);
    Window = nullptr;
    SysShowCursor(true);
    LogClose();
    return false;
  }
  IsOpen = true;
  return true;
}

void CWindow::Close() {
  if (!IsOpen) return;
  if (Sound) SoundShutdown();
  g_Renderer.Shutdown();
  SysDestroyWindow(Window);
  Window = nullptr;
  SysShowCursor(true);
  LogClose();
  IsOpen = false;
}

void CWindow::PumpMessages() {
  SysEvent event;
  while (SysPollEvent(event)) {
    if (event.Type == SysEventType::Quit) QuitRequested = 1;
    HandleEvent(event);
  }
}

void CWindow::HandleEvent(const SysEvent& event) {
  auto follow = [](const SysEvent& e) {
    X += e.X - DragX;
    Y += e.Y - DragY;
    SysSetWindowPos(Window, X, Y);
  };
  switch (event.Type) {
    case SysEventType::KeyDown:
      if (event.Key == 27)
        QuitRequested = 1;
      else if (Window && !Settings.FullScreen)
        KeyPresses.push_back({event.Key, event.Shift});
      break;
    case SysEventType::MouseDown:
      if (Draggable) {
        Dragging = true;
        DragX = event.X;
        DragY = event.Y;
      }
      break;
    case SysEventType::MouseMove:
      if (Dragging) follow(event);
      break;
    case SysEventType::MouseUp:
      if (Draggable && Dragging) {
        follow(event);
        Dragging = false;
      }
      break;
    default: // the close request is ignored: the window cannot be closed by the window manager or Alt+F4
      break;
  }
}
