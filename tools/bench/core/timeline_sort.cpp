// bench_timeline_sort: CTimeline::Start on 80,000 events (a long show's worth, in a scripted random order with
// ties), against a plain std::stable_sort of the same starts in the same run: the timeline's order costs no more
// than a library sort's multiple.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/timeline.h"

namespace {

constexpr int kEvents = 80000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<float> Starts() {
  std::mt19937 random(19);
  std::uniform_int_distribution<int> tenths(0, 6000); // ten minutes in tenths of a second: many ties
  std::vector<float> starts(kEvents);
  for (float& start : starts) start = static_cast<float>(tenths(random)) / 10.0f;
  return starts;
}

} // namespace

int main() {
  const std::vector<float> starts = Starts();

  CTimeline timeline;
  for (int i = 0; i < kEvents; ++i) {
    TEvent* event = new TEvent();
    event->Start = starts[static_cast<size_t>(i)];
    timeline.Add(event);
  }
  auto start = std::chrono::steady_clock::now();
  timeline.Start();
  const double timelineSeconds = Seconds(start);

  std::vector<float> copy = starts;
  start = std::chrono::steady_clock::now();
  std::stable_sort(copy.begin(), copy.end());
  const double referenceSeconds = Seconds(start);

  std::printf("events: %d\n", kEvents);
  std::printf("timeline_start_ms: %.3f\n", timelineSeconds * 1000.0);
  std::printf("stable_sort_ms: %.3f\n", referenceSeconds * 1000.0);
  std::printf("timeline_vs_stable_sort: %.2f\n", timelineSeconds / referenceSeconds);
  return 0;
}
