#pragma once
// Time spent inside the device's working calls (draws, clears, copies, uploads, read-backs, presentation), so a
// benchmark can split a frame between the engine, this layer and waiting for OpenGL: the calling thread's CPU
// time in them is this layer's work (with the GL driver's on this thread), the rest of their wall time is
// waiting for OpenGL. Off until enabled, so that a show pays nothing for it; setters only record state and are
// left out; a call made from inside another counts once.
#include <time.h>

#include <cstdint>

class LayerTime {
 public:
  class Scope {
   public:
    explicit Scope(LayerTime& time) : time_(time) {
      if (time_.enabled_ && time_.depth_++ == 0) {
        wall_ = Now(CLOCK_MONOTONIC);
        cpu_ = Now(CLOCK_THREAD_CPUTIME_ID);
      }
    }
    ~Scope() {
      if (time_.enabled_ && --time_.depth_ == 0) {
        time_.cpu_ += Now(CLOCK_THREAD_CPUTIME_ID) - cpu_;
        time_.wall_ += Now(CLOCK_MONOTONIC) - wall_;
      }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    LayerTime& time_;
    uint64_t wall_ = 0, cpu_ = 0;
  };

  void Enable() { enabled_ = true; }
  uint64_t WallNanoseconds() const { return wall_; }
  uint64_t CpuNanoseconds() const { return cpu_; }

  static uint64_t Now(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
  }

 private:
  bool enabled_ = false;
  int depth_ = 0;
  uint64_t wall_ = 0, cpu_ = 0;
};
