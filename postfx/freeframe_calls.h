#pragma once
// plugMain called the way the host calls it, for one instance of a plug-in: the records a call needs are built
// here, and the instance the plug-in returns is kept and passed to the calls that work on it. The same calls run
// in the player (plug-ins loaded in process) and in the FreeFrame worker program, so both give the plug-in the
// same bytes.
#include <cstdint>

#include "postfx/freeframe.h"

class CFreeframeCalls {
 public:
  CFreeframeCalls(FF_Main_FuncPtr plugMain, int32_t frameWidth, int32_t frameHeight)
      : PlugMain(plugMain), FrameWidth(frameWidth), FrameHeight(frameHeight) {}

  // A function with a 32-bit input (or none), on the instance when it works on one.
  FFMixed Call(uint32_t code, uint32_t input);
  // initialise or instantiate with the frame format; a successful instantiate keeps its instance.
  FFMixed CallWithFrameFormat(uint32_t code);
  // getParameterName, its 16 bytes copied into name unless it failed.
  FFMixed ParameterName(uint32_t index, char (&name)[FF_PARAMETER_NAME_SIZE]);
  FFMixed SetParameter(uint32_t index, float value);
  // processFrame in place on FrameWidth x FrameHeight packed pixels.
  FFMixed ProcessFrame(void* pixels);
  // deInstantiate; the instance is gone afterwards.
  FFMixed DeInstantiate();

 private:
  FFMixed Call(uint32_t code, FFMixed input);

  FF_Main_FuncPtr PlugMain;
  int32_t FrameWidth, FrameHeight;
  void* Instance = nullptr;
};

bool FreeframeFailed(FFMixed result);
// Pointer results fail as null or as FF_FAIL in the low half, whatever the upper half holds.
bool FreeframeFailedPointer(FFMixed result);
