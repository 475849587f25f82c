#include "postfx/freeframe_calls.h"

#include <cstring>

bool FreeframeFailed(FFMixed result) { return result.UIntValue == FF_FAIL; }

bool FreeframeFailedPointer(FFMixed result) { return !result.PointerValue || FreeframeFailed(result); }

const char* FreeframeFunctionName(uint32_t code) {
  static const char* const kNames[] = {"getInfo",          "initialise",          "deInitialise",  "processFrame",
                                       "getNumParameters", "getParameterName",    "getParameterDefault",
                                       "getParameterDisplay", "setParameter",     "getParameter",  "getPluginCaps",
                                       "instantiate",      "deInstantiate"};
  return code < sizeof kNames / sizeof kNames[0] ? kNames[code] : "plugMain";
}

bool FreeframeCallTakesInstance(uint32_t code) {
  return code != FF_GETINFO && code != FF_INITIALISE && code != FF_DEINITIALISE && code != FF_GETPLUGINCAPS &&
         code != FF_INSTANTIATE;
}

FFMixed CFreeframeCalls::Call(uint32_t code, FFMixed input) {
  return PlugMain(code, input, FreeframeCallTakesInstance(code) ? Instance : nullptr);
}

FFMixed CFreeframeCalls::Call(uint32_t code, uint32_t input) {
  FFMixed value;
  value.PointerValue = nullptr; // the upper half is zero, not left over
  value.UIntValue = input;
  return Call(code, value);
}

// The plug-in copies the frame format; the struct need not outlive the call. 1.0 plug-ins take no input to
// initialise; older ones read the frame format there, so they are given it.
FFMixed CFreeframeCalls::CallWithFrameFormat(uint32_t code) {
  VideoInfoStruct video = {static_cast<uint32_t>(FrameWidth), static_cast<uint32_t>(FrameHeight), FF_DEPTH_32,
                           FF_ORIGIN_TOP_LEFT};
  FFMixed input;
  input.PointerValue = &video;
  const FFMixed result = Call(code, input);
  if (code == FF_INSTANTIATE && !FreeframeFailedPointer(result)) Instance = result.PointerValue;
  return result;
}

FFMixed CFreeframeCalls::ParameterName(uint32_t index, char (&name)[FF_PARAMETER_NAME_SIZE]) {
  const FFMixed result = Call(FF_GETPARAMETERNAME, index);
  // A static buffer the plug-in may reuse for the next call: copied at once.
  if (!FreeframeFailedPointer(result)) std::memcpy(name, result.PointerValue, FF_PARAMETER_NAME_SIZE);
  return result;
}

FFMixed CFreeframeCalls::SetParameter(uint32_t index, float value) {
  SetParameterStruct parameter;
  parameter.ParameterNumber = index;
  parameter.NewParameterValue = value;
  parameter.NewParameterMixed.PointerValue = nullptr;
  parameter.NewParameterMixed.FloatValue = value;
  FFMixed input;
  input.PointerValue = &parameter;
  return Call(FF_SETPARAMETER, input);
}

FFMixed CFreeframeCalls::ProcessFrame(void* pixels) {
  FFMixed frame;
  frame.PointerValue = pixels;
  return Call(FF_PROCESSFRAME, frame);
}

FFMixed CFreeframeCalls::DeInstantiate() {
  const FFMixed result = Call(FF_DEINSTANTIATE, 0u);
  Instance = nullptr;
  return result;
}
