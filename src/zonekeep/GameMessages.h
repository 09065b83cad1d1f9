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

// Hands out the last two entity reports it encoded while opcode, id, position and direction are
// the same bit for bit, so one move told to many observers is encoded once and without
// allocating. Two, because an entity entering a crowd alternates between the report about itself
// to each member and the report about that member to itself.
class EntityReportCache {
public:
  EntityReportCache();
  EntityReportCache(const EntityReportCache&) = delete;
  EntityReportCache& operator=(const EntityReportCache&) = delete;

  // Valid until the second call after.
  const BkPacket& Get(unsigned short opcode, int id, const BkVector3& position,
                      const BkVector3& direction);
  // MakeLeftView(id), likewise.
  const BkPacket& GetLeftView(int id);

private:
  struct Entry {
    Entry();
    BkPacket packet;
    int id;
    BkVector3 position;
    BkVector3 direction;
  };

  // The newest entry that matches, or the older one rewritten by write(entry) after a clear.
  template <class Matches, class Write>
  const BkPacket& Find(Matches matches, Write write);

  Entry m_entries[2];
  unsigned m_newest;
};

// Reads a move request's block over the given values, which keep the components the flags do
// not select. False, leaving both untouched, when the body ends before a selected component
// or a selected component is not a finite number.
bool ReadMoveRequest(BkPacket* packet, BkVector3* position, BkVector3* direction);

}  // namespace Brask
