// What a large effect source costs the front end: sources of 1 and 10 MB (globals with initialisers and
// functions, as hand-written effects have them) preprocessed and parsed, with the time per megabyte and the peak
// resident memory each adds, as a multiple of the source size. Linear costs give a 10 MB / 1 MB time ratio near 1.
// Usage: bench_effect_source_cost
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/d3dx9/effect_parser.h"
#include "platform/d3dx9/effect_preprocessor.h"
#include "tools/bench/d3dx9/process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Source(size_t bytes) {
  std::string s = "#define SCALE 2.0\nsampler2D s;\n";
  for (int i = 0; s.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    s += "float4 c" + n + " = {1, 2, 3, SCALE * " + n + "};\n";
    s += "float4 f" + n + "(float2 t : TEXCOORD0) : COLOR {\n  return tex2D(s, t) * c" + n + " * fmod(t.x, 1);\n}\n";
  }
  return s;
}

struct Cost {
  double Seconds, PeakMiB;
};

Cost Measure(const std::string& source) {
  const double before = StatusMiB("VmRSS");
  ResetPeak();
  const Clock::time_point start = Clock::now();
  {
    PreprocessedSource pre = PreprocessSource(source, "big.fx", {});
    EffectModel model;
    std::string messages;
    if (!pre.Ok || !ParseEffect(pre, model, messages)) std::fprintf(stderr, "did not parse: %s\n", messages.c_str());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {seconds, StatusMiB("VmHWM") - before};
}

} // namespace

int main() {
  const std::string small = Source(1u << 20), large = Source(10u << 20);
  const double smallMiB = small.size() / 1048576.0, largeMiB = large.size() / 1048576.0;
  const Cost a = Measure(small), b = Measure(large);
  std::printf("effect_source_1mb_seconds_per_mb: %.3f\n", a.Seconds / smallMiB);
  std::printf("effect_source_10mb_seconds_per_mb: %.3f\n", b.Seconds / largeMiB);
  std::printf("effect_source_time_ratio_10mb_to_1mb_per_mb: %.2f\n", (b.Seconds / largeMiB) / (a.Seconds / smallMiB));
  std::printf("effect_source_1mb_peak_memory_per_source_byte: %.1f\n", a.PeakMiB / smallMiB);
  std::printf("effect_source_10mb_peak_memory_per_source_byte: %.1f\n", b.PeakMiB / largeMiB);
  return 0;
}
