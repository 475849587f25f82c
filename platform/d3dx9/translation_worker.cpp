#include "platform/d3dx9/translation_worker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/d3dx9/translation_words.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultTimeLimit = 60.0;
constexpr DWORD kMaxMessageWords = 16u << 20;

enum Fault : DWORD { NoFault, Crash, Hang };

double TimeLimit() {
  const char* text = std::getenv("VEXA_TRANSLATOR_TIMEOUT");
  double seconds = text ? std::atof(text) : 0;
  return seconds > 0 ? seconds : kDefaultTimeLimit;
}

// The test hook for this request: "crash:ENTRY" / "hang:ENTRY" (also when the entry is compiled through a copy
// bound to compile arguments).
Fault FaultFor(const HlslTranslationRequest& request) {
  const char* hook = std::getenv("VEXA_TRANSLATOR_FAULT");
  std::string text = hook ? hook : "";
  size_t colon = text.find(':');
  if (colon == std::string::npos) return NoFault;
  std::string entry = text.substr(colon + 1);
  if (request.Entry != entry && request.Entry != "dx9_entry_" + entry) return NoFault;
  std::string kind = text.substr(0, colon);
  return kind == "crash" ? Crash : kind == "hang" ? Hang : NoFault;
}

// ---- messages: a word count, then the words

std::vector<DWORD> RequestWords(const HlslTranslationRequest& r, Fault fault) {
  std::vector<DWORD> out{0, fault};
  PutString(out, r.Source);
  PutString(out, r.Entry);
  PutString(out, r.Profile);
  out.push_back(r.PackRowMajor);
  out.push_back(static_cast<DWORD>(r.Registers.size()));
  for (const auto& reg : r.Registers) {
    PutString(out, reg.first);
    out.push_back(static_cast<DWORD>(reg.second));
  }
  out.push_back(static_cast<DWORD>(r.Samplers.size()));
  for (const auto& s : r.Samplers) {
    PutString(out, s.first);
    out.push_back(static_cast<DWORD>(s.second));
  }
  out[0] = static_cast<DWORD>(out.size() - 1);
  return out;
}

bool ReadRequest(WordReader& in, HlslTranslationRequest& r, Fault& fault) {
  fault = static_cast<Fault>(in.Word());
  r.Source = in.String();
  r.Entry = in.String();
  r.Profile = in.String();
  r.PackRowMajor = in.Word() != 0;
  DWORD registers = in.Word();
  for (DWORD i = 0; in.Ok && i < registers; ++i) {
    std::string name = in.String();
    r.Registers[name] = static_cast<int>(in.Word());
  }
  DWORD samplers = in.Word();
  for (DWORD i = 0; in.Ok && i < samplers; ++i) {
    std::string name = in.String();
    r.Samplers.emplace_back(name, static_cast<int>(in.Word()));
  }
  return in.Ok && in.At == in.Count;
}

std::vector<DWORD> AnswerWords(const TranslationJob& job) {
  std::vector<DWORD> out{0, job.Ok ? 1u : 0u, static_cast<DWORD>(job.Diagnostics.size())};
  for (const HlslDiagnostic& d : job.Diagnostics) {
    out.push_back(static_cast<DWORD>(d.Line));
    PutString(out, d.Message);
  }
  if (job.Ok) PutTranslation(out, job.Result);
  out[0] = static_cast<DWORD>(out.size() - 1);
  return out;
}

bool ReadAnswer(WordReader& in, TranslationJob& job) {
  bool ok = in.Word() == 1;
  DWORD count = in.Word();
  for (DWORD i = 0; in.Ok && i < count; ++i) {
    HlslDiagnostic d;
    d.Line = static_cast<int>(in.Word());
    d.Message = in.String();
    job.Diagnostics.push_back(d);
  }
  if (ok && !GetTranslation(in, job.Result)) return false;
  job.Ok = ok;
  return in.Ok && in.At == in.Count;
}

bool SendAll(int fd, const std::vector<DWORD>& words) {
  const char* at = reinterpret_cast<const char*>(words.data());
  size_t left = words.size() * sizeof(DWORD);
  while (left > 0) {
    ssize_t n = send(fd, at, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool ReceiveAll(int fd, void* data, size_t bytes) {
  char* at = static_cast<char*>(data);
  while (bytes > 0) {
    ssize_t n = read(fd, at, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

// ---- the worker side

[[noreturn]] void ServeRequests(int fd) {
  for (;;) {
    DWORD count = 0;
    if (!ReceiveAll(fd, &count, sizeof count) || count > kMaxMessageWords) _exit(0);
    std::vector<DWORD> words(count);
    if (!ReceiveAll(fd, words.data(), count * sizeof(DWORD))) _exit(0);
    WordReader in{words.data(), words.size()};
    TranslationJob job;
    Fault fault = NoFault;
    if (!ReadRequest(in, job.Request, fault)) {
      job.Diagnostics.push_back({0, "error: the shader translator received a damaged request"});
    } else {
      if (fault == Crash) std::raise(SIGSEGV);
      while (fault == Hang) pause();
      job.Ok = TranslateHlsl(job.Request, job.Result, job.Diagnostics);
    }
    if (!SendAll(fd, AnswerWords(job))) _exit(0);
  }
}

// ---- the pool

struct Worker {
  pid_t Pid = -1;
  int Socket = -1;
  TranslationJob* Job = nullptr; // the job it translates now
  Clock::time_point Deadline;
  std::string Bytes; // the answer so far
};

std::mutex PoolLock;
std::vector<Worker> Pool;

bool Spawn(Worker& w) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // Only its own socket stays open: another worker's end held here would keep that worker from seeing the
    // player end.
    for (const Worker& other : Pool)
      if (other.Socket >= 0) close(other.Socket);
    close(fds[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    ServeRequests(fds[1]);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  w.Pid = pid;
  w.Socket = fds[0];
  w.Bytes.clear();
  return true;
}

std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

// Ends a worker that failed its job, and says why in the job's diagnostics. The slot is refilled when needed.
void Retire(Worker& w, bool timedOut, double limit) {
  kill(w.Pid, SIGKILL);
  close(w.Socket);
  int status = 0;
  while (waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  TranslationJob& job = *w.Job;
  job.Ok = false;
  job.Result = HlslTranslation{};
  std::string why = timedOut ? "did not finish within " + std::to_string(static_cast<int>(limit)) + " s"
                    : WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL ? "crashed (" + SignalName(WTERMSIG(status)) + ")"
                                                                        : "ended without an answer";
  job.Diagnostics.push_back({0, "error: the shader translator " + why +
                                    " on this shader (glslang, the SPIR-V optimiser or SPIRV-Cross); the shader is left out"});
  w = Worker{};
}

// Reads what the worker has sent. True when the job is settled (answered, or the worker retired).
bool Collect(Worker& w, Clock::time_point now, double limit) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(w.Socket, buffer, sizeof buffer);
    if (n > 0) {
      w.Bytes.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    bool open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    DWORD count = 0;
    if (w.Bytes.size() >= sizeof count) std::memcpy(&count, w.Bytes.data(), sizeof count);
    bool overlong = count > kMaxMessageWords;
    if (!overlong && w.Bytes.size() >= sizeof count && w.Bytes.size() == sizeof count + count * sizeof(DWORD)) {
      std::vector<DWORD> words(count);
      std::memcpy(words.data(), w.Bytes.data() + sizeof count, count * sizeof(DWORD));
      WordReader in{words.data(), words.size()};
      TranslationJob& job = *w.Job;
      if (ReadAnswer(in, job)) {
        w.Job = nullptr;
        w.Bytes.clear();
        return true;
      }
      job.Diagnostics.clear();
      Retire(w, false, limit);
      return true;
    }
    if (!open || overlong || w.Bytes.size() > sizeof count + count * sizeof(DWORD)) {
      Retire(w, false, limit);
      return true;
    }
    if (now >= w.Deadline) {
      Retire(w, true, limit);
      return true;
    }
    return false;
  }
}

} // namespace

void TranslateInWorkers(const std::vector<TranslationJob*>& jobs) {
  if (jobs.empty()) return;
  std::lock_guard<std::mutex> lock(PoolLock);
  double limit = TimeLimit();
  size_t cores = std::max(1u, std::thread::hardware_concurrency());
  if (Pool.size() < cores) Pool.resize(cores);
  size_t next = 0, busy = 0;
  while (next < jobs.size() || busy > 0) {
    for (Worker& w : Pool) {
      if (next >= jobs.size()) break;
      if (w.Job) continue;
      TranslationJob& job = *jobs[next];
      if (w.Pid < 0 && !Spawn(w)) {
        if (busy > 0) break; // a busy worker will come free
        ++next;
        job.Diagnostics.push_back({0, std::string("error: no process can be started to translate the shader: ") +
                                          std::strerror(errno)});
        continue;
      }
      ++next;
      w.Job = &job;
      w.Deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
      ++busy;
      if (!SendAll(w.Socket, RequestWords(job.Request, FaultFor(job.Request)))) {
        Retire(w, false, limit);
        --busy;
      }
    }
    if (busy == 0) continue;
    std::vector<pollfd> fds;
    Clock::time_point soonest = Clock::time_point::max();
    for (const Worker& w : Pool)
      if (w.Job) {
        fds.push_back({w.Socket, POLLIN, 0});
        soonest = std::min(soonest, w.Deadline);
      }
    long long wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count() + 1;
    poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait, 0, 1000)));
    Clock::time_point now = Clock::now();
    for (Worker& w : Pool)
      if (w.Job && Collect(w, now, limit)) --busy;
  }
}
