// vexa-freeframe PARENT_PID LIBRARY WIDTH HEIGHT: the worker process that runs one instance of a FreeFrame
// plug-in for the player (postfx/freeframe_worker.h, freeframe_protocol.h). It answers the calls that arrive on
// descriptor 0 until the player closes it or ends; a crash or hang here costs the player one filter.
#include <dlfcn.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/shared_memory.h"
#include "platform/system/worker_process.h"
#include "postfx/freeframe_calls.h"
#include "postfx/freeframe_protocol.h"

namespace {

constexpr int kSocket = 0;

// A packet goes out whole or counts as failed; with MSG_NOSIGNAL a player that has gone shows up
// as false, not as a signal.
bool Send(const void* record, size_t size) { return send(kSocket, record, size, MSG_NOSIGNAL) == ssize_t(size); }

// Accepts a null reason, as dlerror may return one. Text beyond 499 characters is cut to leave
// room for the NUL.
bool Hello(FreeframeWorkerState state, const char* reason = "") {
  FreeframeHello hello{};
  hello.State = state;
  std::snprintf(hello.Reason, sizeof hello.Reason, "%s", reason ? reason : "");
  return Send(&hello, sizeof hello);
}

// Calls that take a pointer get it built here from the plain values in the request, since an
// address from the player would mean nothing in this process.
FFMixed Answer(CFreeframeCalls& calls, const FreeframeRequest& request, void* frame, FreeframeAnswer& answer) {
  switch (request.Code) {
  case FF_INITIALISE:
  case FF_INSTANTIATE:
    return calls.CallWithFrameFormat(request.Code);
  case FF_GETPARAMETERNAME:
    return calls.ParameterName(request.Input, answer.Name);
  case FF_SETPARAMETER:
    return calls.SetParameter(request.Input, request.Value);
  case FF_PROCESSFRAME:
    return calls.ProcessFrame(frame);
  // Not left to the default case, because DeInstantiate also forgets the instance.
  case FF_DEINSTANTIATE:
    return calls.DeInstantiate();
  default:
    return calls.Call(request.Code, request.Input);
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 5 || !BecomeWorkerOf(argv[1])) return 0;
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  SharedMemory frame;
  // The signs are checked first: a negative size cast to size_t would become huge. A 640 x 480
  // frame needs 1228800 bytes.
  if (width <= 0 || height <= 0 ||
      !MapSharedMemory(kFreeframeFrameDescriptor, static_cast<size_t>(width) * height * 4, frame)) {
    Hello(FreeframeWorkerState::NoFrame);
    return 1;
  }
  // RTLD_NOW makes unresolved functions fail here, where the reason can still be sent, and not in
  // the middle of a later call.
  void* library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    Hello(FreeframeWorkerState::LibraryDidNotLoad, dlerror());
    return 1;
  }
  const FF_Main_FuncPtr plugMain = reinterpret_cast<FF_Main_FuncPtr>(dlsym(library, "plugMain"));
  if (!plugMain) {
    Hello(FreeframeWorkerState::NoPlugMain);
    return 1;
  }
  if (!Hello(FreeframeWorkerState::Ready)) return 0;
  CFreeframeCalls calls(plugMain, width, height);
  for (;;) {
    FreeframeRequest request;
    // Blocks between calls. A closed socket gives 0, which ends the worker normally, as does a
    // packet shorter than a request.
    if (recv(kSocket, &request, sizeof request, 0) != ssize_t(sizeof request)) return 0;
    FreeframeAnswer answer{};
    answer.Sequence = request.Sequence;
    answer.Code = request.Code;
    const FFMixed result = Answer(calls, request, frame.Bytes, answer);
    // The player gets only the bits of an instance pointer; the one used for later calls stays in
    // calls.
    std::memcpy(&answer.Result, &result, sizeof answer.Result);
    if (!Send(&answer, sizeof answer)) return 0;
  }
}
