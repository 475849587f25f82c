#include "platform/audio/alsa_errors.h"

#include <dlfcn.h>

namespace {

// ALSA's handler type (snd_lib_error_handler_t): where the error arose, its code, and a printf-style message.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void SilenceAlsaErrors() {
  // The library SDL opens for its ALSA driver is this one: a library is loaded once per process, and it stays
  // loaded here so that the handler stays in place.
  static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(DropAlsaError);
}
