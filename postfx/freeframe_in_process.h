#pragma once
// A FreeFrame plug-in loaded into the player's own process. The library is loaded once however many filters use
// it, and FreeFrame initialises a library once: before its first instance, and de-initialises it after its last.
#include <vector>

#include "platform/system/win_types.h"
#include "postfx/freeframe_calls.h"
#include "postfx/freeframe_plugin.h"

class CFreeframeInProcess : public CFreeframePlugin {
 public:
  CFreeframeInProcess(HMODULE library, FF_Main_FuncPtr plugMain, int32_t width, int32_t height);
  ~CFreeframeInProcess() override;

  FFMixed Initialise() override;
  void DeInitialise() override;
  FFMixed Instantiate() override { return Calls.CallWithFrameFormat(FF_INSTANTIATE); }
  void DeInstantiate() override { Calls.DeInstantiate(); }
  FFMixed Call(uint32_t code, uint32_t input) override { return Calls.Call(code, input); }
  FFMixed ParameterName(uint32_t index, char (&name)[FF_PARAMETER_NAME_SIZE]) override {
    return Calls.ParameterName(index, name);
  }
  FFMixed SetParameter(uint32_t index, float value) override { return Calls.SetParameter(index, value); }
  FFMixed ProcessFrame(void* bits, int32_t pitch) override;
  const std::string& Fault() const override { return NoFault; }

 private:
  HMODULE Library;
  CFreeframeCalls Calls;
  int32_t FrameWidth, FrameHeight;
  std::vector<uint32_t> PackedFrame; // the frame when the locked copy's rows are padded
  const std::string NoFault;
};
