#include "GameProtocol.h"

#include "BkVector3.h"

#include <cmath>

namespace Brask {

namespace {

bool IsFinite(const BkVector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool IsFiniteMoveState(const BkVector3& position, const BkVector3& direction) {
  return IsFinite(position) && IsFinite(direction);
}

}  // namespace Brask
