#pragma once

#include <chrono>

// A moment some seconds ahead on the steady clock, for waits that give up.
class Deadline {
public:
  explicit Deadline(double seconds)
      : m_end(std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(seconds))) {}

  bool Passed() const { return std::chrono::steady_clock::now() >= m_end; }
  // Seconds until then; negative once it has passed.
  double Left() const {
    return std::chrono::duration<double>(m_end - std::chrono::steady_clock::now()).count();
  }

private:
  std::chrono::steady_clock::time_point m_end;
};
