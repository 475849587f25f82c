/*
 * Streams uniform blocks through one GL buffer filled front to back. A caller reserves space for a
 * batch, then each push writes at used_, binds that range to its block and advances. When a batch
 * would not fit, the storage is replaced and writing restarts at offset 0.
 */
#include "platform/d3d9/uniform_ring.h"

#include <cstring>

namespace {

constexpr GLsizeiptr kCapacity = 4 << 20;

} // namespace

UniformRing::UniformRing() {
  GLint alignment = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  if (alignment > 0) alignment_ = alignment;
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
  glBufferData(GL_UNIFORM_BUFFER, kCapacity, nullptr, GL_STREAM_DRAW);
}

UniformRing::~UniformRing() { glDeleteBuffers(1, &buffer_); }

bool UniformRing::Reserve(GLsizeiptr size, int pushes) {
  // Every push may leave up to alignment - 1 bytes of padding before the next.
  if (used_ + size + pushes * (alignment_ - 1) <= kCapacity) return false;
  glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
  glBufferData(GL_UNIFORM_BUFFER, kCapacity, nullptr, GL_STREAM_DRAW); // orphan: queued draws keep the old one
  used_ = 0;
  return true;
}

void UniformRing::Push(GLuint binding, const void* data, GLsizeiptr size) {
  glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
  GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
  void* target = glMapBufferRange(GL_UNIFORM_BUFFER, used_, size, access);
  if (target) {
    std::memcpy(target, data, static_cast<size_t>(size));
    glUnmapBuffer(GL_UNIFORM_BUFFER);
  }
  glBindBufferRange(GL_UNIFORM_BUFFER, binding, buffer_, used_, size);
  // Rounds up to the alignment, because glBindBufferRange rejects an unaligned offset: with 256, a
  // push of 100 bytes advances by 256 and one of 300 by 512.
  used_ += (size + alignment_ - 1) / alignment_ * alignment_;
}
