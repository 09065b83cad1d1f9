#pragma once

class BkPacket;
class BkVector3;

// The movement-state block inside a packet body: a flags byte, then the components it selects as
// floats (position x, y, z together, then each direction component on its own). Flags 0 is an
// absent block: nothing at all is written. Bits 4 to 7 travel unchanged and select nothing.
enum {
  MOVE_STATE_POSITION = 0x01,
  MOVE_STATE_DIRECTION_X = 0x02,
  MOVE_STATE_DIRECTION_Y = 0x04,
  MOVE_STATE_DIRECTION_Z = 0x08,
};

// Reads one block at the packet's read cursor and returns its flags as read. Components the flags
// do not select are left as they are. A short body throws BkPacketReadError after the components
// read so far have been stored.
unsigned char ReadMoveState(BkPacket* packet, BkVector3* position, BkVector3* direction);

// Appends one block; a vector is read only for the bits that select it.
void WriteMoveState(BkPacket* packet, unsigned char flags, const BkVector3* position,
                    const BkVector3* direction);
