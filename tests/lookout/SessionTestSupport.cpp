/*
 * Builds the packets with which tests stand in for the server, appending the id ahead of any
 * movement state.
 */
#include "SessionTestSupport.h"

#include "BkMoveState.h"

BkPacket Report(unsigned short opcode, int id, const BkVector3& position,
                const BkVector3& direction) {
  BkPacket packet(opcode);
  packet.AppendType(id);
  WriteMoveState(&packet, Brask::kFullMoveState, &position, &direction);
  return packet;
}

BkPacket LeftView(int id) {
  BkPacket packet(Brask::MSG_LEAVE_VIEW);
  packet.AppendType(id);
  return packet;
}
