#pragma once
// Uniform data streamed through one large buffer: each update goes to fresh space, written without waiting,
// and is bound there. Rewriting a small buffer that queued draws still read makes drivers copy or stall;
// this never touches space a queued draw may read until the buffer is orphaned on wrapping.
#include <epoxy/gl.h>

class UniformRing {
 public:
  UniformRing();
  ~UniformRing();
  UniformRing(const UniformRing&) = delete;
  UniformRing& operator=(const UniformRing&) = delete;

  // Makes room for up to `pushes` pushes of `size` bytes in all. True when that orphaned the buffer: every
  // block still bound to it then reads undefined data and must be pushed again.
  bool Reserve(GLsizeiptr size, int pushes);
  // Copies `size` bytes to fresh space and binds them at uniform block binding `binding`. The space must
  // have been reserved.
  void Push(GLuint binding, const void* data, GLsizeiptr size);

 private:
  GLuint buffer_ = 0;
  GLintptr alignment_ = 256;
  GLintptr used_ = 0;
};
