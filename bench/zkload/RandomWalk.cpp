#include "RandomWalk.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

}  // namespace

WalkRegion WalkRegion::Centred(float width, float depth) {
  return WalkRegion{-width / 2, width / 2, -depth / 2, depth / 2};
}

RandomWalk::RandomWalk(const WalkRegion& region, std::uint64_t seed)
    : m_region(region), m_random(seed) {
  m_x = static_cast<float>(m_random.NextRange(region.minX, region.maxX));
  m_z = static_cast<float>(m_random.NextRange(region.minZ, region.maxZ));
  m_yaw = static_cast<float>(m_random.NextRange(-kPi, kPi));
}

void RandomWalk::Step() {
  double yaw = m_yaw;
  if (m_random.NextUnit() < kTurnChance) yaw += m_random.NextRange(-kMaxTurn, kMaxTurn);
  const double length = m_random.NextRange(kMinStep, kMaxStep);
  double x = m_x + std::sin(yaw) * length;
  double z = m_z + std::cos(yaw) * length;
  // Off an edge the walker turns back like a ball off a wall, keeping its step length.
  if (x < m_region.minX || x > m_region.maxX) {
    yaw = -yaw;
    x = m_x + std::sin(yaw) * length;
  }
  if (z < m_region.minZ || z > m_region.maxZ) {
    yaw = kPi - yaw;
    z = m_z + std::cos(yaw) * length;
  }
  // A region narrower than one step still holds the walker.
  m_x = static_cast<float>(std::clamp<double>(x, m_region.minX, m_region.maxX));
  m_z = static_cast<float>(std::clamp<double>(z, m_region.minZ, m_region.maxZ));
  m_yaw = static_cast<float>(std::remainder(yaw, 2 * kPi));
}
