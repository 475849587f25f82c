/*
 * Starts the worker process and turns each plug-in call into one request and one answer on its
 * socket. Start shares the frame memory, launches the program and waits for its hello; after that
 * every call goes through Request, which blocks until the answer or the time limit. The first
 * broken exchange sets FaultText, and from then on Request fails at once without touching the
 * socket. Pixels are copied into the shared block before processFrame and back after it.
 */
#include "postfx/freeframe_worker.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef VEXA_FREEFRAME_WORKER_BUILD_PATH
#define VEXA_FREEFRAME_WORKER_BUILD_PATH nullptr // a packaged build looks beside the player only
#endif

namespace {

constexpr char kProgram[] = "vexa-freeframe";

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

// The upper half is zeroed and the low half holds FF_FAIL, so the result reads as failed both as a
// status and as a pointer, although the pointer is not null.
FFMixed FailResult() {
  FFMixed result;
  result.PointerValue = nullptr;
  result.UIntValue = FF_FAIL;
  return result;
}

} // namespace

std::unique_ptr<CFreeframeWorker> CFreeframeWorker::Start(const std::string& path, int32_t width, int32_t height,
                                                          const std::string& workingDirectory, FreeframeOpening& how,
                                                          std::string& reason) {
  // Owned from the start, so each early return below runs the destructor, which ends the process
  // and releases the frame memory.
  std::unique_ptr<CFreeframeWorker> worker(new CFreeframeWorker(width, height));
  WorkerLaunch launch;
  launch.Program = WorkerProgramPath(kProgram, VEXA_FREEFRAME_WORKER_BUILD_PATH);
  launch.Arguments = {path, std::to_string(width), std::to_string(height)};
  launch.SocketType = SOCK_SEQPACKET;
  launch.WorkingDirectory = workingDirectory;
  launch.OwnProcessGroup = true;
  launch.WithoutDisplay = true;
  // Holds for every return until the hello is read, and for a worker that could not map its frame.
  how = FreeframeOpening::WorkerDidNotStart;
  if (!CreateSharedMemory("vexa-freeframe-frame", static_cast<size_t>(width) * height * 4, worker->Frame)) {
    reason = std::string("no shared memory for its frame: ") + std::strerror(errno);
    return nullptr;
  }
  // The worker finds this block as descriptor 3 (kFreeframeFrameDescriptor); the two numbers must
  // stay in step.
  launch.Descriptors = {worker->Frame.Fd};
  if (!StartWorker(launch, worker->Process)) {
    reason = launch.Program + " cannot be started: " + std::strerror(errno);
    return nullptr;
  }
  FreeframeHello hello{};
  // The worker says hello only after loading the library, so a slow load counts against the time
  // limit too.
  const ssize_t size = worker->Receive(&hello, sizeof hello);
  if (size != sizeof hello) {
    reason = launch.Program + (size < 0 ? " did not start within " + Seconds(g_FreeframeHosting.TimeLimit)
                               : " " + WorkerEnding(EndWorker(worker->Process)) + " while starting");
    return nullptr;
  }
  hello.Reason[sizeof hello.Reason - 1] = '\0';
  reason = hello.Reason;
  switch (hello.State) {
  case FreeframeWorkerState::Ready:
    how = FreeframeOpening::Opened;
    return worker;
  case FreeframeWorkerState::LibraryDidNotLoad:
    how = FreeframeOpening::LibraryDidNotLoad;
    return nullptr;
  case FreeframeWorkerState::NoPlugMain:
    how = FreeframeOpening::NoPlugMain;
    return nullptr;
  default:
    reason = launch.Program + " could not map the frame";
    return nullptr;
  }
}

CFreeframeWorker::~CFreeframeWorker() {
  EndWorker(Process);
  ReleaseSharedMemory(Frame);
}

// A closed socket and a recv error other than an interruption both give 0, so callers have one
// case for a lost worker; -1 is kept for the time limit.
ssize_t CFreeframeWorker::Receive(void* record, size_t size) {
  if (!WaitReadable(Process.Socket, g_FreeframeHosting.TimeLimit)) return -1;
  for (;;) {
    // A packet longer than the record is cut and still counts as longer: garbage.
    const ssize_t n = recv(Process.Socket, record, size, MSG_TRUNC | MSG_DONTWAIT);
    if (n >= 0 || errno != EINTR) return n < 0 ? 0 : n;
  }
}

void CFreeframeWorker::Retire(const std::string& what, uint32_t code) {
  // Gives, for example, "gave no answer within 2 s in processFrame". Being non-empty, the text is
  // also the flag that stops later calls.
  FaultText = what + " in " + FreeframeFunctionName(code);
  EndWorker(Process);
}

FFMixed CFreeframeWorker::Request(uint32_t code, uint32_t input, float value, FreeframeAnswer* answer) {
  if (!FaultText.empty()) return FailResult();
  // Numbers start at 1 and rise by one per call; the answer must repeat both number and code, so
  // an answer to another request is never taken for this one.
  const FreeframeRequest request{++Sequence, code, input, value};
  FreeframeAnswer received{};
  ssize_t size = 0;
  // A failed send leaves size at 0 and is handled as a lost worker. MSG_NOSIGNAL keeps a closed
  // socket from raising SIGPIPE in the player.
  if (send(Process.Socket, &request, sizeof request, MSG_NOSIGNAL) == ssize_t(sizeof request))
    size = Receive(&received, sizeof received);
  if (size < 0) {
    Retire("gave no answer within " + Seconds(g_FreeframeHosting.TimeLimit), code);
    return FailResult();
  }
  if (size == 0) {
    // Ended before Retire because the fault text needs the exit status.
    const int status = EndWorker(Process);
    Retire(WorkerEnding(status), code);
    return FailResult();
  }
  if (size != sizeof received || received.Sequence != request.Sequence || received.Code != code) {
    Retire("answered garbage", code);
    return FailResult();
  }
  if (answer) *answer = received;
  FFMixed result;
  // All 8 bytes are kept. A pointer in them belongs to the worker's address space: it can be
  // tested for failure here but must not be followed.
  std::memcpy(&result, &received.Result, sizeof result);
  return result;
}

FFMixed CFreeframeWorker::ParameterName(uint32_t index, char (&name)[FF_PARAMETER_NAME_SIZE]) {
  FreeframeAnswer answer{};
  const FFMixed result = Request(FF_GETPARAMETERNAME, index, 0, &answer);
  if (FaultText.empty()) std::memcpy(name, answer.Name, sizeof name);
  return result;
}

FFMixed CFreeframeWorker::ProcessFrame(void* bits, int32_t pitch) {
  const size_t rowBytes = static_cast<size_t>(FrameWidth) * 4;
  char* shared = static_cast<char*>(Frame.Bytes);
  char* rows = static_cast<char*>(bits);
  if (pitch == static_cast<int32_t>(rowBytes)) {
    std::memcpy(shared, rows, rowBytes * FrameHeight);
  } else {
    // The shared block has no row padding: at width 100, row 2 starts at byte 800 there, but at
    // byte 1024 in a frame with a pitch of 512.
    for (int32_t y = 0; y < FrameHeight; ++y) std::memcpy(shared + y * rowBytes, rows + y * pitch, rowBytes);
  }
  const FFMixed result = Request(FF_PROCESSFRAME);
  if (!FaultText.empty() || result.UIntValue == FF_FAIL) return result; // the frame is left as it was
  if (pitch == static_cast<int32_t>(rowBytes)) {
    std::memcpy(rows, shared, rowBytes * FrameHeight);
  } else {
    for (int32_t y = 0; y < FrameHeight; ++y) std::memcpy(rows + y * pitch, shared + y * rowBytes, rowBytes);
  }
  return result;
}
