#include "platform/system/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

struct SysWindow {
  SDL_Window* Sdl;
};

bool SysInitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Closing the window must not end the program: only Escape does (and a signal, reported as Quit).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "No display: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

bool SysHasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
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
  if (SysHasDisplay() && SysInitVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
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
    default: break;
  }
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  return static_cast<int>(key & 0xffff);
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
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) continue;
        event.Type = e.type == SDL_MOUSEBUTTONDOWN ? SysEventType::MouseDown : SysEventType::MouseUp;
        event.X = e.button.x;
        event.Y = e.button.y;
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
