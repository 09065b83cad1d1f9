#pragma once

#include "BkPacket.h"
#include "BkVector3.h"
#include "GameProtocol.h"

// The region server's messages to its clients, and its reading of their move requests.
namespace Brask {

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
  // MakeLeftView(id), likewise.
  const BkPacket& GetLeftView(int id);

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
