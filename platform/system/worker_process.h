#pragma once
// Helper programs the player runs as worker processes, so that a crash or a hang in code it does not trust
// (shader compilers, plug-ins) costs one job, not the show. A worker talks to the player over a socket that is
// its descriptor 0; descriptors the launch names follow from 3, and every other descriptor the player holds is
// closed in it. Its first argument is the
// player's process id, which it checks with BecomeWorkerOf.
#include <sys/types.h>

#include <string>
#include <vector>

struct WorkerLaunch {
  std::string Program;
  std::vector<std::string> Arguments;  // after the player's process id
  std::vector<int> Descriptors;        // given to the worker as its descriptors 3, 4, ...
  int SocketType = 0;                  // SOCK_STREAM when 0
  std::string WorkingDirectory;        // empty: the player's
  bool OwnProcessGroup = false;        // ended as a group: whatever it starts ends with it
  bool WithoutDisplay = false;         // no DISPLAY, WAYLAND_DISPLAY or XAUTHORITY in its environment
};

struct WorkerProcess {
  pid_t Pid = -1;
  int Socket = -1;
  bool Grouped = false;
};

// False with errno set when the worker cannot be started.
bool StartWorker(const WorkerLaunch& launch, WorkerProcess& worker);
// Kills the worker (its group, when it has one), closes the socket and reaps it: the wait status. A worker
// already gone is only reaped.
int EndWorker(WorkerProcess& worker);
// "crashed with SIGSEGV", "exited with status 3", "was killed": how a reaped worker ended, for log lines.
std::string WorkerEnding(int waitStatus);
std::string SignalName(int signal);

// The program beside the running executable (an installed player), else buildPath (where the build put it); a
// packaged build passes no buildPath.
std::string WorkerProgramPath(const char* name, const char* buildPath);

// In the worker, first thing: it ends with the player even when the player is killed and cannot close the
// socket, and it leaves no core file when it crashes. False when parentPid is not the process that started it (the program was run by hand).
bool BecomeWorkerOf(const char* parentPid);

// Whole writes and reads, retried after signals; false when the other side is gone.
bool SendBytes(int fd, const void* data, size_t bytes);
bool ReceiveBytes(int fd, void* data, size_t bytes);
// Waits until fd has something to read (or is closed): false when the time ran out first.
bool WaitReadable(int fd, double seconds);
