#pragma once

#include <algorithm>
#include <cstddef>

namespace Brask {

// Calls warm(i) for a run of indices, then act(i) for the same run in order, run after run up to
// count. For work that reads far apart in memory for each index, the reads that warm starts for a
// whole run overlap, where acting on each index in turn would wait for them one by one. Work of
// fewer than kAlone indices is acted on alone: it mostly finds its memory in the cache, and
// reading that twice costs more than it saves (an entity leaving a sparse world, with a few
// dozen in sight, took about a fifth longer in aoi_bench when warmed).
template <class Warm, class Act>
void InWarmRuns(std::size_t count, Warm warm, Act act) {
  constexpr std::size_t kRun = 16;
  constexpr std::size_t kAlone = 64;
  if (count < kAlone) {
    for (std::size_t i = 0; i < count; ++i) act(i);
    return;
  }
  for (std::size_t start = 0; start < count; start += kRun) {
    const std::size_t end = std::min(count, start + kRun);
    for (std::size_t i = start; i < end; ++i) warm(i);
    for (std::size_t i = start; i < end; ++i) act(i);
  }
}

// Keeps a value read for warming alive without using it.
template <class T>
inline void KeepRead(const T& value) {
  asm volatile("" : : "r"(value));
}

}  // namespace Brask
