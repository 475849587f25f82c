#pragma once
// A FreeFrame plug-in run in a worker process of its own (the program vexa-freeframe, one per filter), so that
// other people's binaries cannot take the show down. The frame travels through memory shared with the worker;
// each call is a request and an answer on a socket (freeframe_protocol.h). A worker that dies on a signal,
// answers garbage or takes longer than g_FreeframeHosting.TimeLimit for one call is ended, and the plug-in's
// Fault says what happened.
//
// The worker runs with the least it needs: no display in its environment, no descriptors but its socket and its
// frame, a process group of its own (ended with its filter; it dies with the player), the show's folder as its
// working directory, and no core files. Its system calls are not filtered (seccomp): a plug-in is any native code,
// whose allocator, threads and reads of its own data files need calls that differ between C libraries and
// versions, and a filter that kills it on one it did not foresee would fail good plug-ins in ways no log line
// explains.
#include "platform/system/shared_memory.h"
#include "platform/system/worker_process.h"
#include "postfx/freeframe_plugin.h"
#include "postfx/freeframe_protocol.h"

class CFreeframeWorker : public CFreeframePlugin {
 public:
  ~CFreeframeWorker() override;

  // Starts the worker on the library at path, in workingDirectory; null when it cannot (how and reason say why).
  static std::unique_ptr<CFreeframeWorker> Start(const std::string& path, int32_t width, int32_t height,
                                                 const std::string& workingDirectory, FreeframeOpening& how,
                                                 std::string& reason);

  FFMixed Initialise() override { return Request(FF_INITIALISE); }
  void DeInitialise() override { Request(FF_DEINITIALISE); }
  FFMixed Instantiate() override { return Request(FF_INSTANTIATE); }
  void DeInstantiate() override { Request(FF_DEINSTANTIATE); }
  FFMixed Call(uint32_t code, uint32_t input) override { return Request(code, input); }
  FFMixed ParameterName(uint32_t index, char (&name)[FF_PARAMETER_NAME_SIZE]) override;
  FFMixed SetParameter(uint32_t index, float value) override { return Request(FF_SETPARAMETER, index, value); }
  FFMixed ProcessFrame(void* bits, int32_t pitch) override;
  const std::string& Fault() const override { return FaultText; }

 private:
  CFreeframeWorker(int32_t width, int32_t height) : FrameWidth(width), FrameHeight(height) {}

  FFMixed Request(uint32_t code, uint32_t input = 0, float value = 0, FreeframeAnswer* answer = nullptr);
  // Waits for the worker's next packet, up to the time limit: its size, 0 when the worker is gone, -1 on time out.
  ssize_t Receive(void* record, size_t size);
  // Ends the worker; what says what happened, in code.
  void Retire(const std::string& what, uint32_t code);

  int32_t FrameWidth, FrameHeight;
  WorkerProcess Process;
  SharedMemory Frame;
  uint32_t Sequence = 0;
  std::string FaultText;
};
