#pragma once
// An OpenGL 3.3 core context: on a window of ours, or headless (EGL surfaceless, Mesa llvmpipe without a GPU).
#include <memory>
#include <string>
#include <vector>

#include "platform/system/win_types.h"

class GLContext {
 public:
  // Null when no context can be made; the reason goes to standard error.
  static std::unique_ptr<GLContext> CreateHeadless();
  static std::unique_ptr<GLContext> CreateForWindow(HWND window);

  virtual ~GLContext() = default;
  virtual void MakeCurrent() = 0;
  // Shows the window's default framebuffer; does nothing headless.
  virtual void SwapBuffers() = 0;
  // 1 waits for vertical blank, 0 does not; ignored headless.
  virtual void SetSwapInterval(int interval) = 0;
  virtual bool IsHeadless() const = 0;
  // The entry point of an OpenGL function by name (null when there is none), independent of any loader.
  virtual void* ProcAddress(const char* name) const = 0;
};

// The paths of the Mesa drivers (".../dri/NAME_dri.so") mapped into the process now. A headless context keeps
// the ones it loads mapped until the process ends.
std::vector<std::string> LoadedMesaDrivers();
