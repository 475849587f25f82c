// A FreeFrame effect in the later 64-bit form: plugMain takes and returns the pointer-sized FFMixed union and
// setParameter reads the value as an FFMixed at offset 8. It has 20 parameters; parameter 3's name fills all
// 16 bytes with no NUL after it (the next name follows directly). Parameter i defaults to i / 20. Frames pass
// through unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

union FFMixed {
  uint32_t UIntValue;
  float FloatValue;
  void* PointerValue;
};
struct SetParameter16 {
  uint32_t Index;
  FFMixed Value;
};

constexpr uint32_t kParameters = 20;

// Contiguous, so that the 16-character name runs straight into the next one.
char Names[kParameters][16];

struct Instance {
  float Values[kParameters];
};

FFMixed Result(uint32_t value) {
  FFMixed result;
  result.PointerValue = reinterpret_cast<void*>(0x77770000'00000000ull); // the upper half is unspecified
  result.UIntValue = value;
  return result;
}
FFMixed Pointer(void* value) {
  FFMixed result;
  result.PointerValue = value;
  return result;
}
FFMixed FloatResult(float value) {
  FFMixed result = Result(0);
  result.FloatValue = value;
  return result;
}

} // namespace

extern "C" __attribute__((visibility("default"))) FFMixed plugMain(uint32_t code, FFMixed input, void* instanceId) {
  Instance* instance = static_cast<Instance*>(instanceId);
  const uint32_t index = input.UIntValue;
  switch (code) {
  case 1: // initialise
    for (uint32_t i = 0; i < kParameters; ++i) {
      char name[17] = {};
      snprintf(name, sizeof name, "Param %u", i);
      memcpy(Names[i], name, 16);
    }
    memcpy(Names[3], "ABCDEFGHIJKLMNOP", 16);
    return Result(0);
  case 2: // deInitialise
  case 3: // processFrame
    return Result(0);
  case 4: // getNumParameters
    return Result(kParameters);
  case 5: // getParameterName
    return index < kParameters ? Pointer(Names[index]) : Result(0xFFFFFFFF);
  case 6: // getParameterDefault
    return index < kParameters ? FloatResult(index / 20.0f) : Result(0xFFFFFFFF);
  case 8: { // setParameter
    const SetParameter16* parameter = static_cast<const SetParameter16*>(input.PointerValue);
    if (!instance || parameter->Index >= kParameters) return Result(0xFFFFFFFF);
    instance->Values[parameter->Index] = parameter->Value.FloatValue;
    return Result(0);
  }
  case 9: // getParameter
    return instance && index < kParameters ? FloatResult(instance->Values[index]) : Result(0xFFFFFFFF);
  case 11: // instantiate
    return Pointer(calloc(1, sizeof(Instance)));
  case 12: // deInstantiate
    free(instance);
    return Result(0);
  default:
    return Result(0xFFFFFFFF);
  }
}
