#pragma once

#include <cstdint>

// A small seeded generator (splitmix64): the same seed gives the same walk on every machine,
// which the standard distributions do not promise.
class LoadRandom {
public:
  explicit LoadRandom(std::uint64_t seed) : m_state(seed) {}

  std::uint64_t Next();
  // Uniform in [0, 1).
  double NextUnit();
  // Uniform in [low, high).
  double NextRange(double low, double high) { return low + (high - low) * NextUnit(); }

private:
  std::uint64_t m_state;
};

// Mixes a run's seed with a client's number into that client's own seed.
std::uint64_t ClientSeed(std::uint64_t runSeed, unsigned client);
