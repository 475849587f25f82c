// A FreeFrame 1.0 effect ported to 64-bit the way the classic C template is: plugMain takes and returns
// pointers, and setParameter reads the 1.0 record (the float at offset 4). It inverts the colour of its frame
// while "Invert" is at least 0.5, and writes the number of frames this instance has processed into the first
// pixel (0xFF0000nn), so a test sees state kept between frames.
//
// Variants built from this file fail on purpose: FF_INIT_RESULT is what initialise returns, FF_NO_INSTANCE makes
// instantiate fail. Failures carry garbage in the upper half, as real plug-ins may.
#include <cstdint>
#include <cstdlib>

#ifndef FF_INIT_RESULT
#define FF_INIT_RESULT 0u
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

void* Process(Instance* instance, uint32_t* pixels) {
  const uint32_t count = instance->Video.Width * instance->Video.Height;
  if (instance->Invert >= 0.5f)
    for (uint32_t i = 0; i < count; ++i) pixels[i] ^= 0x00FFFFFF;
  pixels[0] = 0xFF000000 | ++instance->Frames;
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
    return Status(1);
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
