// A FreeFrame 1.0 effect ported to 64-bit the way the classic C template is: plugMain takes and returns
// pointers, and setParameter reads the 1.0 record (the float at offset 4). It inverts the colour of its frame
// while "Invert" is at least 0.5, and writes the number of frames this instance has processed into the first
// pixel (0xFF0000nn), so a test sees state kept between frames.
//
// Variants built from this file fail on purpose: FF_INIT_RESULT is what initialise returns, FF_NO_INSTANCE makes
// instantiate fail. Failures carry garbage in the upper half, as real plug-ins may. Others misbehave from their
// FF_FAULT_FRAME-th frame on (counted per instance): FF_CRASH writes near address 0, FF_HANG never returns, FF_GARBAGE
// writes junk into descriptor 0 (a worker's socket) and FF_PROCESS_FAILS inverts the frame and returns FF_FAIL.
// FF_INPUTS is the minimum number of input frames its caps ask for, FF_PARAMETERS the number of parameters it
// reports (1 by default), FF_SHARED_COUNT counts frames in one counter for all its instances, and FF_REPORT writes
// into its second pixel what it sees of its process (Report below).
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifndef FF_INIT_RESULT
#define FF_INIT_RESULT 0u
#endif
#ifndef FF_FAULT_FRAME
#define FF_FAULT_FRAME 3u
#endif
#ifndef FF_PARAMETERS
#define FF_PARAMETERS 1u
#endif

// What the host has left initialised, for the tests.
struct TFreeframeTestState {
  int Initialised;
  int Instances;
  int InitialiseCalls;
};

namespace {

struct VideoInfo {
  uint32_t Width, Height, BitDepth, Orientation;
};
struct SetParameter10 {
  uint32_t Index;
  float Value;
};
struct Instance {
  VideoInfo Video;
  float Invert;
  uint32_t Frames;
};

void* Status(uint64_t value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
void* Fail() { return Status(0xDEADBEEF'FFFFFFFFull); }

TFreeframeTestState State;

const char kName[16] = {'I', 'n', 'v', 'e', 'r', 't'};

#ifdef FF_SHARED_COUNT
uint32_t SharedFrames;
#endif

#ifdef FF_REPORT
// Bits of what the plug-in's process is given: 1 no display in the environment, 2 a process group of its own,
// 4 no descriptor above 3 open, 8 a working directory holding "demo.lua" (the show's folder).
uint32_t Report() {
  uint32_t bits = 0;
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) bits |= 1;
  if (getpgrp() == getpid()) bits |= 2;
  bool extra = false;
  if (DIR* fds = opendir("/proc/self/fd")) {
    const int own = dirfd(fds);
    while (dirent* entry = readdir(fds))
      if (entry->d_name[0] != '.' && atoi(entry->d_name) > 3 && atoi(entry->d_name) != own) extra = true;
    closedir(fds);
  }
  if (!extra) bits |= 4;
  if (access("demo.lua", F_OK) == 0) bits |= 8;
  return bits;
}
#endif

void* Process(Instance* instance, uint32_t* pixels) {
  const uint32_t count = instance->Video.Width * instance->Video.Height;
  const uint32_t frame = ++instance->Frames;
  (void)frame; // read only by the variants that misbehave
#if defined(FF_CRASH)
  // A write to a field of a null record, through an address computed at run time: the sanitizer builds compile
  // our plug-ins with checks that would stop a plain null write before it faults, which other people's binaries
  // do not have.
  if (frame >= FF_FAULT_FRAME) *reinterpret_cast<volatile uint32_t*>(static_cast<uintptr_t>(frame) * 8) = frame;
#elif defined(FF_HANG)
  while (frame >= FF_FAULT_FRAME) pause();
#elif defined(FF_GARBAGE)
  if (frame >= FF_FAULT_FRAME && write(0, "junk", 4) != 4) return Fail();
#endif
  if (instance->Invert >= 0.5f)
    for (uint32_t i = 0; i < count; ++i) pixels[i] ^= 0x00FFFFFF;
#ifdef FF_SHARED_COUNT
  pixels[0] = 0xFF000000 | ++SharedFrames;
#else
  pixels[0] = 0xFF000000 | frame;
#endif
#ifdef FF_REPORT
  pixels[1] = 0xFF000000 | Report();
#endif
#ifdef FF_PROCESS_FAILS
  if (frame >= FF_FAULT_FRAME) return Fail();
#endif
  return Status(0);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const TFreeframeTestState* ffTestState() { return &State; }

extern "C" __attribute__((visibility("default"))) void* plugMain(uint32_t code, void* input, void* instanceId) {
  Instance* instance = static_cast<Instance*>(instanceId);
  switch (code) {
  case 1: // initialise
    ++State.InitialiseCalls;
    if (FF_INIT_RESULT == 0xFFFFFFFFu) return Fail();
    State.Initialised = FF_INIT_RESULT == 0;
    return Status(FF_INIT_RESULT);
  case 2: // deInitialise
    State.Initialised = 0;
    return Status(0);
  case 3: // processFrame
    return instance ? Process(instance, static_cast<uint32_t*>(input)) : Fail();
  case 4: // getNumParameters
    return Status(FF_PARAMETERS);
  case 5: // getParameterName
    return reinterpret_cast<uintptr_t>(input) == 0 ? const_cast<char*>(kName) : Fail();
  case 6: { // getParameterDefault
    const float one = 1.0f;
    uint32_t bits;
    __builtin_memcpy(&bits, &one, 4);
    return reinterpret_cast<uintptr_t>(input) == 0 ? Status(bits) : Fail();
  }
  case 8: { // setParameter
    const SetParameter10* parameter = static_cast<const SetParameter10*>(input);
    if (!instance || parameter->Index != 0) return Fail();
    instance->Invert = parameter->Value;
    return Status(0);
  }
  case 9: { // getParameter
    if (!instance || reinterpret_cast<uintptr_t>(input) != 0) return Fail();
    uint32_t bits;
    __builtin_memcpy(&bits, &instance->Invert, 4);
    return Status(bits);
  }
#ifdef FF_INPUTS
  case 10: // getPluginCaps
    return reinterpret_cast<uintptr_t>(input) == 10 ? Status(FF_INPUTS) : Fail();
#endif
  case 11: { // instantiate
#ifdef FF_NO_INSTANCE
    return Fail();
#else
    Instance* made = static_cast<Instance*>(calloc(1, sizeof(Instance)));
    made->Video = *static_cast<const VideoInfo*>(input);
    made->Invert = 1.0f;
    ++State.Instances;
    return made;
#endif
  }
  case 12: // deInstantiate
    if (instance) --State.Instances;
    free(instance);
    return Status(0);
  default:
    return Fail();
  }
}
