#pragma once

#include "LoadRandom.h"

// The rectangle in the x-z plane that walkers stay in.
struct WalkRegion {
  float minX, maxX, minZ, maxZ;

  // A width x depth rectangle centred on the origin.
  static WalkRegion Centred(float width, float depth);
  bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

// One client's walk: starts at a random point of the region facing a random way, then takes
// steps of 2 to 5 units, now and then turning, and turns back off the region's edges.
class RandomWalk {
public:
  static constexpr double kMinStep = 2.0;
  static constexpr double kMaxStep = 5.0;
  static constexpr double kTurnChance = 0.1;              // per step
  static constexpr double kMaxTurn = 1.5707963267948966;  // either way, radians

  RandomWalk(const WalkRegion& region, std::uint64_t seed);

  void Step();

  float X() const { return m_x; }
  float Z() const { return m_z; }
  // Yaw in radians within [-pi, pi]: 0 faces +z and it grows towards +x.
  float Yaw() const { return m_yaw; }

private:
  WalkRegion m_region;
  LoadRandom m_random;
  float m_x, m_z, m_yaw;
};
