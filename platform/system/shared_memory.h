#pragma once
// Memory shared with a worker process (worker_process.h): an anonymous memory file (memfd) mapped by both. The
// creator seals its size, so a worker cannot shrink it under the creator's mapping (which would fault there).
#include <cstddef>

struct SharedMemory {
  int Fd = -1;
  void* Bytes = nullptr;
  size_t Size = 0;
};

// A new block of size bytes, zeroed; false when it cannot be made.
bool CreateSharedMemory(const char* name, size_t size, SharedMemory& memory);
// The block behind fd (in the worker), of the size it was made; false when fd is not one of that size.
bool MapSharedMemory(int fd, size_t size, SharedMemory& memory);
void ReleaseSharedMemory(SharedMemory& memory);
