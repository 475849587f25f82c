#pragma once
// The output window: a borderless SDL window with its input turned into the few events the engine handles.
#include "platform/system/win_types.h"

enum class SysEventType { None, KeyDown, MouseDown, MouseMove, MouseUp, CloseRequest, Quit };

struct SysEvent {
  SysEventType Type = SysEventType::None;
  int Key = 0;        // Windows virtual-key code for KeyDown (27 = Escape, 36 Home, 37 Left, 39 Right)
  bool Shift = false; // KeyDown with a Shift key held
  int X = 0, Y = 0;   // client coordinates of mouse events
};

// Starts SDL's video subsystem once; false (with the reason on standard error) when there is no display.
bool SysInitVideo();
// True when the environment names a display and SDL reaches it.
bool SysHasDisplay();

// Creates a borderless window at (x, y) of w x h, or covering the screen at that resolution when fullScreen.
HWND SysCreateWindow(int x, int y, int w, int h, bool fullScreen);
void SysDestroyWindow(HWND window);
// The title the window manager shows for the window.
void SysSetWindowTitle(HWND window, const char* title);
void SysSetWindowPos(HWND window, int x, int y);
void SysGetWindowPos(HWND window, int& x, int& y);
// Size of the primary screen and its refresh rate (0 when unknown).
void SysGetDesktopMode(int& width, int& height, int& refreshRate);
// Shows or hides the mouse pointer over our windows.
void SysShowCursor(bool show);
// Takes the next pending event without waiting; false when there is none.
bool SysPollEvent(SysEvent& event);
// The SDL window behind a handle, for the GL context and the dialog.
struct SDL_Window* SysSdlWindow(HWND window);
