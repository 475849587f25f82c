/*
 * Starts a program with one end of a socket pair as its descriptor 0, exchanges bytes with it and
 * later kills and reaps it. StartWorker fills a WorkerProcess that EndWorker consumes, and the
 * wait status returned there is what WorkerEnding turns into words. On the other side,
 * BecomeWorkerOf checks the process id that StartWorker put first among the arguments. The byte
 * transfers block until complete, so a caller that needs a time limit calls WaitReadable first.
 */
#include "platform/system/worker_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool IsDisplayVariable(const char* entry) {
  // The "=" is part of each name, so a variable that merely begins with DISPLAY is kept.
  for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY="})
    if (!std::strncmp(entry, name, std::strlen(name))) return true;
  return false;
}

// The entries point into environ rather than being copied; the closing null is the terminator
// posix_spawn expects.
std::vector<char*> Environment(bool withoutDisplay) {
  std::vector<char*> out;
  for (char** entry = environ; *entry; ++entry)
    if (!withoutDisplay || !IsDisplayVariable(*entry)) out.push_back(*entry);
  out.push_back(nullptr);
  return out;
}

} // namespace

bool StartWorker(const WorkerLaunch& launch, WorkerProcess& worker) {
  int fds[2];
  const int type = launch.SocketType ? launch.SocketType : SOCK_STREAM;
  if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds) != 0) return false;
  std::string parent = std::to_string(getpid());
  std::vector<char*> argv{const_cast<char*>(launch.Program.c_str()), parent.data()};
  for (const std::string& argument : launch.Arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> environment = Environment(launch.WithoutDisplay);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
  // With two descriptors they become 3 and 4, next ends at 5, and everything from 5 up is closed.
  int next = 3;
  for (int fd : launch.Descriptors) posix_spawn_file_actions_adddup2(&actions, fd, next++);
  // Descriptors opened without close-on-exec (by libraries, by the log) stay out of the worker too.
  posix_spawn_file_actions_addclosefrom_np(&actions, next);
  if (!launch.WorkingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.WorkingDirectory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (launch.OwnProcessGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered by the worker's own pid, which is why EndWorker can
    // signal -Pid.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  const int result = posix_spawn(&pid, launch.Program.c_str(), &actions, &attributes, argv.data(), environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // While the player held this end too, a read on its own socket would not see end of file when
  // the worker dies.
  close(fds[1]);
  if (result != 0) {
    close(fds[0]);
    // posix_spawn returns its error instead of setting errno; storing it after close keeps close
    // from overwriting it.
    errno = result;
    return false;
  }
  worker.Pid = pid;
  worker.Socket = fds[0];
  worker.Grouped = launch.OwnProcessGroup;
  return true;
}

int EndWorker(WorkerProcess& worker) {
  int status = 0;
  if (worker.Pid > 0) {
    kill(worker.Grouped ? -worker.Pid : worker.Pid, SIGKILL);
    // Until it is reaped, an ended worker keeps its pid, so the kill above cannot hit an unrelated
    // process that reused the number.
    while (waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (worker.Socket >= 0) close(worker.Socket);
  worker = WorkerProcess{};
  return status;
}

std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  // The abbreviation lacks the prefix: "SEGV" becomes "SIGSEGV". A number without a name gives
  // "signal 70", for example.
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

std::string WorkerEnding(int waitStatus) {
  if (WIFSIGNALED(waitStatus))
    return WTERMSIG(waitStatus) == SIGKILL ? "was killed" : "crashed with " + SignalName(WTERMSIG(waitStatus));
  return "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
}

std::string WorkerProgramPath(const char* name, const char* buildPath) {
  std::error_code error;
  std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / name;
  if (!buildPath || (!error && access(beside.c_str(), X_OK) == 0)) return beside.string();
  return buildPath;
}

bool BecomeWorkerOf(const char* parentPid) {
  // This comes before the getppid check: a parent that died earlier sends no signal, but the
  // changed parent id then shows it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A worker's crash is reported by the player; a core file would land in the show's folder.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  return parentPid && getppid() == static_cast<pid_t>(std::atol(parentPid));
}

bool SendBytes(int fd, const void* data, size_t bytes) {
  const char* at = static_cast<const char*>(data);
  while (bytes > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = send(fd, at, bytes, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool ReceiveBytes(int fd, void* data, size_t bytes) {
  char* at = static_cast<char*>(data);
  while (bytes > 0) {
    const ssize_t n = read(fd, at, bytes);
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file; the buffer may already hold part of the data.
    if (n <= 0) return false;
    at += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool WaitReadable(int fd, double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watched{fd, POLLIN, 0};
    // The millisecond count is truncated, so one is added: with 0.4 ms left, poll waits 1 ms
    // instead of reporting a timeout early. After a signal the loop recomputes the rest from the
    // fixed deadline.
    const int ready = poll(&watched, 1, static_cast<int>(left > 0 ? std::min(left + 1, 1ll << 30) : 0));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}
