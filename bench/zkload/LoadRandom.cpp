/*
 * Steps a 64-bit counter and scrambles each value into a draw.
 */
#include "LoadRandom.h"

std::uint64_t LoadRandom::Next() {
  std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly, so the result never rounds up to 1.
double LoadRandom::NextUnit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

std::uint64_t ClientSeed(std::uint64_t runSeed, unsigned client) {
  LoadRandom mix(runSeed ^ (static_cast<std::uint64_t>(client) << 32 | client));
  return mix.Next();
}
