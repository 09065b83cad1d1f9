#include "GameMessages.h"

#include "BkMoveState.h"

#include <cmath>

namespace Brask {

namespace {

bool IsFinite(const BkVector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

BkPacket MakeEntityReport(unsigned short opcode, int id, const BkVector3& position,
                          const BkVector3& direction) {
  BkPacket packet(opcode, 0);
  packet.AppendType(id);
  WriteMoveState(&packet, kFullMoveState, &position, &direction);
  return packet;
}

BkPacket MakeLeftView(int id) {
  BkPacket packet(MSG_LEAVE_VIEW, 0);
  packet.AppendType(id);
  return packet;
}

bool ReadMoveRequest(BkPacket* packet, BkVector3* position, BkVector3* direction) {
  // Read into copies: a block cut short has already stored the components before the gap.
  BkVector3 newPosition = *position;
  BkVector3 newDirection = *direction;
  try {
    ReadMoveState(packet, &newPosition, &newDirection);
  } catch (const BkPacketReadError&) {
    return false;
  }
  // Non-finite keys would break the order of the range list.
  if (!IsFinite(newPosition) || !IsFinite(newDirection)) {
    return false;
  }
  *position = newPosition;
  *direction = newDirection;
  return true;
}

}  // namespace Brask
