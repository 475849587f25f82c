#pragma once
// FreeFrame 1.0 video-effect plug-ins on x86-64 Linux. A plug-in exports one function, plugMain, with C linkage;
// everything goes through function codes. On LP64 the input value, the result and the instance identifier are
// pointer-sized (the form 64-bit hosts and plug-ins share): 32-bit values travel in the low half, floats as
// their bit pattern, and only the low 32 bits of a status say whether it failed.
#include <cstdint>

union FFMixed {
  uint32_t UIntValue;
  float FloatValue;
  void* PointerValue;
};
static_assert(sizeof(FFMixed) == 8, "FFMixed is pointer-sized");

typedef FFMixed (*FF_Main_FuncPtr)(uint32_t functionCode, FFMixed inputValue, void* instanceID);

enum {
  FF_GETINFO = 0,
  FF_INITIALISE = 1,
  FF_DEINITIALISE = 2,
  FF_PROCESSFRAME = 3,
  FF_GETNUMPARAMETERS = 4,
  FF_GETPARAMETERNAME = 5,
  FF_GETPARAMETERDEFAULT = 6,
  FF_SETPARAMETER = 8,
  FF_GETPARAMETER = 9,
  FF_GETPLUGINCAPS = 10,
  FF_INSTANTIATE = 11,
  FF_DEINSTANTIATE = 12,
};

// getPluginCaps indexes: how many input frames an effect needs at least (a mixer needs two).
enum { FF_CAP_MINIMUMINPUTFRAMES = 10 };

// "processFrame" for FF_PROCESSFRAME, for log lines.
const char* FreeframeFunctionName(uint32_t code);
// Whether the function works on an instance (the others are the library's: info, caps, initialise, instantiate).
bool FreeframeCallTakesInstance(uint32_t code);

constexpr uint32_t FF_SUCCESS = 0;
constexpr uint32_t FF_FAIL = 0xFFFFFFFF;

enum { FF_DEPTH_32 = 2 };
enum { FF_ORIGIN_TOP_LEFT = 1 };

struct VideoInfoStruct {
  uint32_t FrameWidth;
  uint32_t FrameHeight;
  uint32_t BitDepth;
  uint32_t Orientation;
};
static_assert(sizeof(VideoInfoStruct) == 16, "VideoInfoStruct is four 32-bit fields");

// setParameter's argument, readable by both kinds of 64-bit plug-in: the 1.0 layout reads the float at offset 4,
// the later layout an FFMixed at offset 8. The host writes the value in both places.
struct SetParameterStruct {
  uint32_t ParameterNumber;
  float NewParameterValue;
  FFMixed NewParameterMixed;
};
static_assert(sizeof(SetParameterStruct) == 16, "SetParameterStruct: index, 1.0 value, FFMixed value");

// The parameter names are 16 bytes that need not end in NUL.
constexpr int FF_PARAMETER_NAME_SIZE = 16;
