#pragma once

#include "BkPacket.h"
#include "BkVector3.h"

// The game protocol between a client and the region server. Every server report carries the
// movement-state block with all four flag bits.
namespace Brask {

enum GameOpcode : unsigned short {
  MSG_PLAYER_REQUEST = 30001,  // client: give me a player; the body is not read
  MSG_MOVE = 30012,            // client: movement-state block; server: int32 id + block
  MSG_ENTER_VIEW = 30013,      // server: int32 id + block
  MSG_LEAVE_VIEW = 30014,      // server: int32 id
  MSG_PLAYER_CREATED = 30015,  // server: int32 id of the client's own entity + block
};

// Flags of every block the server writes: position and all three direction components.
const unsigned char kFullMoveState = 15;

// Moved, entered view and player created: the id followed by the full block.
BkPacket MakeEntityReport(unsigned short opcode, int id, const BkVector3& position,
                          const BkVector3& direction);
BkPacket MakeLeftView(int id);

// Hands out the last entity report it encoded while opcode, id, position and direction are the
// same bit for bit, so one move told to many observers is encoded once and without allocating.
class EntityReportCache {
public:
  EntityReportCache();
  EntityReportCache(const EntityReportCache&) = delete;
  EntityReportCache& operator=(const EntityReportCache&) = delete;

  // Valid until the next call.
  const BkPacket& Get(unsigned short opcode, int id, const BkVector3& position,
                      const BkVector3& direction);

private:
  BkPacket m_packet;
  int m_id;
  BkVector3 m_position;
  BkVector3 m_direction;
};

// Reads a move request's block over the given values, which keep the components the flags do
// not select. False, leaving both untouched, when the body ends before a selected component
// or a selected component is not a finite number.
bool ReadMoveRequest(BkPacket* packet, BkVector3* position, BkVector3* direction);

}  // namespace Brask
