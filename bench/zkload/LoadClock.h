#pragma once

#include <chrono>
#include <cstdint>

// Monotonic microseconds: the one clock of the load run.
inline std::uint64_t MonotonicMicros() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}
