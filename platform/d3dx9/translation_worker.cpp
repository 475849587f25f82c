#include "platform/d3dx9/translation_worker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include "platform/d3dx9/translation_protocol.h"
#include "platform/system/usable_cores.h"
#include "platform/system/worker_process.h"

#ifndef VEXA_TRANSLATOR_BUILD_PATH
#define VEXA_TRANSLATOR_BUILD_PATH nullptr // a packaged build looks beside the player only
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultTimeLimit = 60.0;
constexpr char kProgram[] = "vexa-translator";

double TimeLimit() {
  const char* text = std::getenv("VEXA_TRANSLATOR_TIMEOUT");
  // atof gives 0 for text that is no number, so an unset, malformed, zero or negative value falls
  // back to the default.
  double seconds = text ? std::atof(text) : 0;
  return seconds > 0 ? seconds : kDefaultTimeLimit;
}

// The test hook for this request: "crash:ENTRY" / "hang:ENTRY" (also when the entry is compiled through a copy
// bound to compile arguments).
TranslatorFault FaultFor(const HlslTranslationRequest& request) {
  const char* hook = std::getenv("VEXA_TRANSLATOR_FAULT");
  std::string text = hook ? hook : "";
  size_t colon = text.find(':');
  if (colon == std::string::npos) return TranslatorFault::None;
  std::string entry = text.substr(colon + 1);
  if (request.Entry != entry && request.Entry != "dx9_entry_" + entry) return TranslatorFault::None;
  std::string kind = text.substr(0, colon);
  return kind == "crash" ? TranslatorFault::Crash : kind == "hang" ? TranslatorFault::Hang : TranslatorFault::None;
}

struct Worker {
  WorkerProcess Process;
  TranslationJob* Job = nullptr; // the job it translates now
  Clock::time_point Deadline;
  std::string Bytes; // the answer so far
};

std::mutex PoolLock;
std::vector<Worker> Pool;

// Starts a worker; false with errno set when it cannot be.
bool Spawn(Worker& w) {
  static const std::string path = WorkerProgramPath(kProgram, VEXA_TRANSLATOR_BUILD_PATH);
  WorkerLaunch launch;
  launch.Program = path;
  if (!StartWorker(launch, w.Process)) return false;
  w.Bytes.clear();
  return true;
}

void Fail(TranslationJob& job, const std::string& why) {
  job.Ok = false;
  job.Result = HlslTranslation{};
  job.Diagnostics.push_back({0, "error: " + why});
}

// Ends a worker that failed its job, and says why in the job's diagnostics. The slot is refilled when needed.
void Retire(Worker& w, bool timedOut, double limit) {
  const int status = EndWorker(w.Process);
  std::string how = timedOut ? "did not finish within " + std::to_string(static_cast<int>(limit)) + " s"
                    : WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL ? "crashed (" + SignalName(WTERMSIG(status)) + ")"
                                                                        : "ended without an answer";
  Fail(*w.Job, "the shader translator " + how +
                   " on this shader (glslang, the SPIR-V optimiser or SPIRV-Cross); the shader is left out");
  w = Worker{};
}

// Reads what the worker has sent. True when its job is settled (answered, or the worker retired).
bool Collect(Worker& w, Clock::time_point now, double limit) {
  char buffer[65536];
  ssize_t n;
  // Requests are sent blocking (the worker reads them whole before anything else); answers are read as they come.
  while ((n = recv(w.Process.Socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) w.Bytes.append(buffer, static_cast<size_t>(n));
  bool open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  DWORD count = 0;
  if (w.Bytes.size() >= sizeof count) std::memcpy(&count, w.Bytes.data(), sizeof count);
  size_t whole = sizeof count + size_t(count) * sizeof(DWORD);
  bool damaged = count > kMaxTranslationMessageWords || w.Bytes.size() > whole;
  if (!damaged && w.Bytes.size() == whole) {
    std::vector<DWORD> words(count);
    std::memcpy(words.data(), w.Bytes.data() + sizeof count, count * sizeof(DWORD));
    WordReader in{words.data(), words.size()};
    TranslationAnswer answer;
    if (ReadAnswerMessage(in, answer)) {
      TranslationJob& job = *w.Job;
      job.Ok = answer.Ok;
      job.Result = std::move(answer.Result);
      job.Diagnostics.insert(job.Diagnostics.end(), answer.Diagnostics.begin(), answer.Diagnostics.end());
      w.Job = nullptr;
      w.Bytes.clear();
      return true;
    }
    damaged = true;
  }
  if (damaged || !open || now >= w.Deadline) {
    Retire(w, !damaged && open, limit);
    return true;
  }
  return false;
}

} // namespace

void TranslateInWorkers(const std::vector<TranslationJob*>& jobs) {
  if (jobs.empty()) return;
  std::lock_guard<std::mutex> lock(PoolLock);
  double limit = TimeLimit();
  size_t cores = UsableCores();
  if (Pool.size() < cores) Pool.resize(cores);
  size_t next = 0, busy = 0;
  while (next < jobs.size() || busy > 0) {
    for (Worker& w : Pool) {
      if (next >= jobs.size()) break;
      if (w.Job) continue;
      TranslationJob& job = *jobs[next];
      if (w.Process.Pid < 0 && !Spawn(w)) {
        if (busy > 0) break; // a busy worker will come free
        ++next;
        Fail(job, "the shader translator (" + WorkerProgramPath(kProgram, VEXA_TRANSLATOR_BUILD_PATH) + ") cannot be started: " + std::strerror(errno));
        continue;
      }
      ++next;
      w.Job = &job;
      w.Deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
      ++busy;
      if (!SendWords(w.Process.Socket, RequestMessage(job.Request, FaultFor(job.Request)))) {
        Retire(w, false, limit);
        --busy;
      }
    }
    if (busy == 0) continue;
    std::vector<pollfd> fds;
    Clock::time_point soonest = Clock::time_point::max();
    for (const Worker& w : Pool)
      if (w.Job) {
        fds.push_back({w.Process.Socket, POLLIN, 0});
        soonest = std::min(soonest, w.Deadline);
      }
    long long wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count() + 1;
    poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait, 0, 1000)));
    Clock::time_point now = Clock::now();
    for (Worker& w : Pool)
      if (w.Job && Collect(w, now, limit)) --busy;
  }
}
