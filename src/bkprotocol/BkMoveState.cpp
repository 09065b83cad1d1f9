#include "BkMoveState.h"

#include "BkPacket.h"
#include "BkVector3.h"

unsigned char ReadMoveState(BkPacket* packet, BkVector3* position, BkVector3* direction) {
  const BkNetDataType<float> asFloat;
  const unsigned char flags = packet->ReadType(BkNetDataType<unsigned char>());
  if (flags & MOVE_STATE_POSITION) {
    position->x = packet->ReadType(asFloat);
    position->y = packet->ReadType(asFloat);
    position->z = packet->ReadType(asFloat);
  }
  if (flags & MOVE_STATE_DIRECTION_X) {
    direction->x = packet->ReadType(asFloat);
  }
  if (flags & MOVE_STATE_DIRECTION_Y) {
    direction->y = packet->ReadType(asFloat);
  }
  if (flags & MOVE_STATE_DIRECTION_Z) {
    direction->z = packet->ReadType(asFloat);
  }
  return flags;
}

void WriteMoveState(BkPacket* packet, unsigned char flags, const BkVector3* position,
                    const BkVector3* direction) {
  if (flags == 0) {
    return;
  }
  packet->AppendType(flags);
  if (flags & MOVE_STATE_POSITION) {
    packet->AppendType(position->x);
    packet->AppendType(position->y);
    packet->AppendType(position->z);
  }
  if (flags & MOVE_STATE_DIRECTION_X) {
    packet->AppendType(direction->x);
  }
  if (flags & MOVE_STATE_DIRECTION_Y) {
    packet->AppendType(direction->y);
  }
  if (flags & MOVE_STATE_DIRECTION_Z) {
    packet->AppendType(direction->z);
  }
}
