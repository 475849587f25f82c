#pragma once
// A FreeFrame plug-in with one instance, as CFilterFreeframe uses it. By default it runs in a worker process of
// its own (freeframe_worker.h), where a crash or a hang costs its filter, not the show; it can also be loaded in
// the player's own process (freeframe_in_process.h), as hosts of these plug-ins usually do.
#include <cstdint>
#include <memory>
#include <string>

#include "postfx/freeframe.h"

class CFreeframePlugin {
 public:
  virtual ~CFreeframePlugin() = default;

  virtual FFMixed Initialise() = 0;
  virtual void DeInitialise() = 0;
  virtual FFMixed Instantiate() = 0;
  virtual void DeInstantiate() = 0;
  // A function with a 32-bit input (or none), on the instance when it works on one.
  virtual FFMixed Call(uint32_t code, uint32_t input) = 0;
  virtual FFMixed ParameterName(uint32_t index, char (&name)[FF_PARAMETER_NAME_SIZE]) = 0;
  virtual FFMixed SetParameter(uint32_t index, float value) = 0;
  // processFrame on the frame locked at bits, its rows pitch bytes apart.
  virtual FFMixed ProcessFrame(void* bits, int32_t pitch) = 0;
  // What ended the plug-in ("crashed with SIGSEGV in processFrame"); empty while it works. Once it is set,
  // every call fails.
  virtual const std::string& Fault() const = 0;
};

// How FreeFrame plug-ins are hosted, set once by the player from its options.
struct TFreeframeHosting {
  bool InProcess = false; // load plug-ins into the player's process instead of worker processes
  double TimeLimit = 2.0; // seconds a worker may take for one call before it is ended
};
extern TFreeframeHosting g_FreeframeHosting;

enum class FreeframeOpening { Opened, LibraryDidNotLoad, NoPlugMain, WorkerDidNotStart };

// The plug-in library at path (as the plug-in lookup found it) for frames of width x height, hosted as
// g_FreeframeHosting says. Null when it cannot be used: how says why, with the loader's or the system's
// reason in reason.
std::unique_ptr<CFreeframePlugin> OpenFreeframePlugin(const std::string& path, int32_t width, int32_t height,
                                                      FreeframeOpening& how, std::string& reason);
