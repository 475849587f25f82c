/*
 * Calls the plug-in's plugMain directly in this process. A count per library handle, shared by
 * every object of the class, lets the first Initialise reach the plug-in and the last DeInitialise
 * undo it. Frames go to the plug-in where they lie when their rows are packed, otherwise through a
 * copy.
 */
#include "postfx/freeframe_in_process.h"

#include <cstring>
#include <map>

#include "platform/system/dynamic_library.h"

namespace {

// Plug-ins using each loaded library that initialised it.
std::map<HMODULE, int> LibraryUsers;

} // namespace

CFreeframeInProcess::CFreeframeInProcess(HMODULE library, FF_Main_FuncPtr plugMain, int32_t width, int32_t height)
    : Library(library), Calls(plugMain, width, height), FrameWidth(width), FrameHeight(height) {}

// Makes neither deInstantiate nor deInitialise: both must come earlier, while plugMain is still
// loaded.
CFreeframeInProcess::~CFreeframeInProcess() { FreeLibrary(Library); }

FFMixed CFreeframeInProcess::Initialise() {
  int& users = LibraryUsers[Library];
  if (users > 0) {
    ++users;
    FFMixed shared;
    shared.PointerValue = nullptr;
    shared.UIntValue = FF_SUCCESS;
    return shared;
  }
  const FFMixed result = Calls.CallWithFrameFormat(FF_INITIALISE);
  // A failure leaves no entry, so the next filter on this library tries again.
  if (result.UIntValue == FF_SUCCESS)
    users = 1;
  else
    LibraryUsers.erase(Library);
  return result;
}

void CFreeframeInProcess::DeInitialise() {
  // With two users the count goes from 2 to 1 and the library stays initialised; from 1 to 0 it is
  // de-initialised.
  if (--LibraryUsers[Library] > 0) return;
  Calls.Call(FF_DEINITIALISE, 0u);
  LibraryUsers.erase(Library);
}

FFMixed CFreeframeInProcess::ProcessFrame(void* bits, int32_t pitch) {
  const size_t rowBytes = static_cast<size_t>(FrameWidth) * 4;
  if (pitch == static_cast<int32_t>(rowBytes)) return Calls.ProcessFrame(bits);
  // FreeFrame frames are tightly packed: padded rows go through a packed copy.
  PackedFrame.resize(static_cast<size_t>(FrameWidth) * FrameHeight);
  char* rows = static_cast<char*>(bits);
  for (int32_t y = 0; y < FrameHeight; ++y) memcpy(&PackedFrame[y * FrameWidth], rows + y * pitch, rowBytes);
  const FFMixed result = Calls.ProcessFrame(PackedFrame.data());
  for (int32_t y = 0; y < FrameHeight; ++y) memcpy(rows + y * pitch, &PackedFrame[y * FrameWidth], rowBytes);
  return result;
}
