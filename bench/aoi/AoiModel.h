#pragma once

#include <cstdint>

// One area-of-interest implementation as the benchmark drives it: entities enter with a view
// radius, move, leave, and once per tick every moved entity is reported to itself and to every
// entity that sees it. Sight is directed: A sees B when B lies strictly inside A's square.
struct AoiCounts {
  std::uint64_t enters = 0;
  std::uint64_t leaves = 0;
  std::uint64_t moved = 0;
  bool operator==(const AoiCounts& o) const {
    return enters == o.enters && leaves == o.leaves && moved == o.moved;
  }
};

class AoiModel {
public:
  virtual ~AoiModel() = default;
  virtual const char* Name() const = 0;
  virtual void Enter(int id, float x, float z, float radius) = 0;
  virtual void Leave(int id) = 0;
  virtual void Move(int id, float x, float z) = 0;
  virtual void Tick() = 0;
  virtual AoiCounts Counts() const = 0;
};
