/*
 * Makes or attaches a shared memory file and records it through one mapping helper, which fills
 * the record only on success; from then on the record owns both mapping and descriptor.
 */
#include "platform/system/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Map(int fd, size_t size, SharedMemory& memory) {
  void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (bytes == MAP_FAILED) return false;
  memory.Fd = fd;
  memory.Bytes = bytes;
  memory.Size = size;
  return true;
}

} // namespace

bool CreateSharedMemory(const char* name, size_t size, SharedMemory& memory) {
  const int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  // The size must be set before the seals, since F_SEAL_GROW would refuse it afterwards;
  // F_SEAL_SEAL then fixes the set of seals.
  if (size == 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0 || !Map(fd, size, memory)) {
    close(fd);
    return false;
  }
  return true;
}

bool MapSharedMemory(int fd, size_t size, SharedMemory& memory) {
  struct stat info;
  if (size == 0 || fstat(fd, &info) != 0 || static_cast<size_t>(info.st_size) != size) return false;
  return Map(fd, size, memory);
}

void ReleaseSharedMemory(SharedMemory& memory) {
  if (memory.Bytes) munmap(memory.Bytes, memory.Size);
  if (memory.Fd >= 0) close(memory.Fd);
  // Resetting the record makes a second release do nothing.
  memory = SharedMemory{};
}
