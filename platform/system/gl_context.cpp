/*
 * Makes OpenGL contexts in two ways behind one interface: through EGL without a surface, or
 * through SDL on an existing window. Both factories leave the new context current on the calling
 * thread. Headless contexts are counted in g_headlessContexts, which the constructor raises and
 * the destructor lowers. A window context only borrows its window, which must outlive it.
 */
#include "platform/system/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <string_view>

#include "platform/system/window.h"

namespace {

// Headless contexts alive: they share one EGL display, which is terminated only when the last one goes.
int g_headlessContexts = 0;

// Owns the EGL context. Without a surface there is no default framebuffer, so drawing needs a
// framebuffer object.
class HeadlessContext final : public GLContext {
 public:
  HeadlessContext(EGLDisplay display, EGLContext context) : Display(display), Context(context) {
    ++g_headlessContexts;
  }
  ~HeadlessContext() override {
    // Another context of the thread (a replay's, a second device's) stays current.
    if (eglGetCurrentContext() == Context) eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(Display, Context);
    if (--g_headlessContexts == 0) eglTerminate(Display);
  }
  void MakeCurrent() override { eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context); }
  void SwapBuffers() override {}
  void SetSwapInterval(int) override {}
  bool IsHeadless() const override { return true; }
  void* ProcAddress(const char* name) const override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

 private:
  EGLDisplay Display;
  EGLContext Context;
};

// Owns the SDL context but not the window.
class WindowContext final : public GLContext {
 public:
  WindowContext(SDL_Window* window, SDL_GLContext context) : Window(window), Context(context) {}
  ~WindowContext() override { SDL_GL_DeleteContext(Context); }
  void MakeCurrent() override { SDL_GL_MakeCurrent(Window, Context); }
  void SwapBuffers() override { SDL_GL_SwapWindow(Window); }
  // SDL sets the interval on whichever context is current, so MakeCurrent has to come first.
  void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }
  bool IsHeadless() const override { return false; }
  void* ProcAddress(const char* name) const override { return SDL_GL_GetProcAddress(name); }

 private:
  SDL_Window* Window;
  SDL_GLContext Context;
};

// The platform call is an extension, so it is looked up at run time; without it, or when it gives
// no display, the default display is used.
EGLDisplay OpenSurfacelessDisplay() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay) {
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY) return display;
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// Mesa unloads its driver when the last EGL display is terminated and loads and initialises it again for the
// next one. Keeping it loaded for the life of the process spares that reload when a device is made again, and
// keeps the driver's code mapped until exit, where leak reports name it.
void KeepDriverLoaded() {
  // RTLD_NOLOAD only finds a library that is already mapped, and RTLD_NODELETE marks it to stay,
  // so the returned handle is not needed.
  for (const std::string& path : LoadedMesaDrivers()) dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

std::vector<std::string> LoadedMesaDrivers() {
  std::vector<std::string> drivers;
  // The callback has to be a plain C function pointer, so the lambda captures nothing and the list
  // reaches it through the void pointer. Returning 0 continues with the next object.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        std::string_view path = info->dlpi_name, suffix = "_dri.so";
        // The length is tested first because the subtraction would wrap for a shorter name, such
        // as the empty one glibc gives the main program.
        if (path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix)
          static_cast<std::vector<std::string>*>(found)->emplace_back(path);
        return 0;
      },
      &drivers);
  return drivers;
}

std::unique_ptr<GLContext> GLContext::CreateHeadless() {
  EGLDisplay display = OpenSurfacelessDisplay();
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    std::fprintf(stderr, "EGL: no display for headless rendering (error 0x%x)\n", eglGetError());
    return nullptr;
  }
  // Searches the libraries mapped now, so it has to follow eglInitialize, which loads the driver.
  KeepDriverLoaded();
  // EGL starts each thread on OpenGL ES; without this call eglCreateContext would not make a
  // desktop context.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    std::fprintf(stderr, "EGL: desktop OpenGL is not available (error 0x%x)\n", eglGetError());
    eglTerminate(display);
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // No config is tied to the context, as it never draws to an EGL surface.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    std::fprintf(stderr, "EGL: cannot create an OpenGL 3.3 core context (error 0x%x)\n", eglGetError());
    eglTerminate(display);
    return nullptr;
  }
  // This also tests whether the driver accepts a context without surfaces; on failure the context
  // is destroyed before the display goes.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    std::fprintf(stderr, "EGL: surfaceless contexts are not supported (error 0x%x)\n", eglGetError());
    eglDestroyContext(display, context);
    eglTerminate(display);
    return nullptr;
  }
  // From here the object owns the context.
  return std::make_unique<HeadlessContext>(display, context);
}

std::unique_ptr<GLContext> GLContext::CreateForWindow(HWND window) {
  SDL_Window* sdl = SysSdlWindow(window);
  if (!sdl) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (!context) {
    std::fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(sdl, context);
  return std::make_unique<WindowContext>(sdl, context);
}
