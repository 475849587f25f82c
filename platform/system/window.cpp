#include "platform/system/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct SysWindow {
  SDL_Window* Sdl;
};

bool SysInitVideo() {
  static bool failed = false; // said once; trying again would only say it again
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (failed) return false;
  // Closing the window must not end the program: only Escape does (and a signal, reported as Quit).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "No display: %s\n", SDL_GetError());
    failed = true;
    return false;
  }
  // When no display server answers, SDL falls back to a driver that draws into memory: its windows are never
  // seen, and the setup dialog would wait for a click for ever.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    std::fprintf(stderr, "No display: no display server answered (SDL would draw with its %s driver)\n", driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    failed = true;
    return false;
  }
  return true;
}

bool SysHasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return ((display && *display) || (wayland && *wayland)) && SysInitVideo();
}

HWND SysCreateWindow(int x, int y, int w, int h, bool fullScreen) {
  if (!SysInitVideo()) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
  if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN;
  SDL_Window* sdl = SDL_CreateWindow("", x, y, w, h, flags);
  if (!sdl) {
    std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
    return nullptr;
  }
  if (fullScreen) {
    SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, w, h, 0, nullptr};
    SDL_SetWindowDisplayMode(sdl, &mode);
  }
  SDL_RaiseWindow(sdl);
  return new SysWindow{sdl};
}

void SysDestroyWindow(HWND window) {
  if (!window) return;
  SDL_DestroyWindow(window->Sdl);
  delete window;
}

void SysSetWindowTitle(HWND window, const char* title) {
  if (window && title) SDL_SetWindowTitle(window->Sdl, title);
}

void SysSetWindowPos(HWND window, int x, int y) {
  if (window) SDL_SetWindowPosition(window->Sdl, x, y);
}

void SysGetWindowPos(HWND window, int& x, int& y) {
  x = y = 0;
  if (window) SDL_GetWindowPosition(window->Sdl, &x, &y);
}

void SysGetDesktopMode(int& width, int& height, int& refreshRate) {
  width = 1024;
  height = 768;
  refreshRate = 0;
  SDL_DisplayMode mode;
  if (SysHasDisplay() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    width = mode.w;
    height = mode.h;
    refreshRate = mode.refresh_rate;
  }
}

void SysShowCursor(bool show) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

namespace {

// Windows virtual-key codes for the keys whose SDL codes differ from them.
int VirtualKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN: return 13;
    case SDLK_SPACE: return 32;
    case SDLK_F4: return 115;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_RIGHT: return 39;
    default: break;
  }
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  return static_cast<int>(key & 0xffff);
}

// SDL reports a button at the last motion's position, which is stale once the window has followed the mouse;
// the pointer's screen position minus the window's gives where the button really was.
void ClientMousePosition(Uint32 windowId, int eventX, int eventY, int& x, int& y) {
  x = eventX;
  y = eventY;
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  int screenX, screenY, windowX, windowY;
  if (!window) return;
  SDL_GetGlobalMouseState(&screenX, &screenY);
  SDL_GetWindowPosition(window, &windowX, &windowY);
  x = screenX - windowX;
  y = screenY - windowY;
}

} // namespace

bool SysPollEvent(SysEvent& event) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    event = SysEvent{};
    switch (e.type) {
      case SDL_KEYDOWN:
        event.Type = SysEventType::KeyDown;
        event.Key = VirtualKey(e.key.keysym.sym);
        event.Shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) continue;
        event.Type = e.type == SDL_MOUSEBUTTONDOWN ? SysEventType::MouseDown : SysEventType::MouseUp;
        ClientMousePosition(e.button.windowID, e.button.x, e.button.y, event.X, event.Y);
        return true;
      case SDL_MOUSEMOTION:
        event.Type = SysEventType::MouseMove;
        event.X = e.motion.x;
        event.Y = e.motion.y;
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.event != SDL_WINDOWEVENT_CLOSE) continue;
        event.Type = SysEventType::CloseRequest;
        return true;
      case SDL_QUIT:
        event.Type = SysEventType::Quit;
        return true;
      default:
        continue;
    }
  }
  return false;
}

SDL_Window* SysSdlWindow(HWND window) { return window ? window->Sdl : nullptr; }
