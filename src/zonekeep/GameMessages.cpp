/*
 * Encodes the server's messages about entities and decodes the clients' move requests. The Make
 * functions build a packet the caller owns, while EntityReportCache rewrites two packets of its
 * own in place; both go through the same Write helpers, so their bytes agree. ReadMoveRequest
 * works the other way, laying a partial block over values the caller already has.
 */
#include "GameMessages.h"

#include "BkMoveState.h"

#include <cstring>

namespace Brask {

namespace {

// The id and the full block.
constexpr unsigned int kEntityReportBody = 4 + 1 + 6 * 4;

// Compares bytes, not floats: 0.0 and -0.0 are equal as floats but encode differently, so a float
// comparison could hand out a packet with other bits than asked for.
bool SameBits(const BkVector3& a, const BkVector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void WriteEntityReport(BkPacket* packet, unsigned short opcode, int id, const BkVector3& position,
                       const BkVector3& direction) {
  packet->SetOpcode(opcode);
  packet->AppendType(id);
  WriteMoveState(packet, kFullMoveState, &position, &direction);
}

void WriteLeftView(BkPacket* packet, int id) {
  packet->SetOpcode(MSG_LEAVE_VIEW);
  packet->AppendType(id);
}

}  // namespace

BkPacket MakeEntityReport(unsigned short opcode, int id, const BkVector3& position,
                          const BkVector3& direction) {
  BkPacket packet(opcode, kEntityReportBody);
  WriteEntityReport(&packet, opcode, id, position, direction);
  return packet;
}

EntityReportCache::Entry::Entry() : packet(0, kEntityReportBody), id(0) {}

EntityReportCache::EntityReportCache() : m_newest(0) {}

template <class Matches, class Write>
const BkPacket& EntityReportCache::Find(Matches matches, Write write) {
  // A hit on the newest entry leaves the order alone. Otherwise the older entry becomes the
  // newest, whether it matches or has to be rewritten. With reports A, B, A, B the first two calls
  // encode and the next two just switch entries.
  if (matches(m_entries[m_newest])) return m_entries[m_newest].packet;
  m_newest ^= 1;
  Entry& entry = m_entries[m_newest];
  if (!matches(entry)) {
    // The packet still holds the body of its previous report, and the Write helpers append, so it
    // has to be emptied first.
    entry.packet.Clear();
    write(entry);
  }
  return entry.packet;
}

const BkPacket& EntityReportCache::Get(unsigned short opcode, int id, const BkVector3& position,
                                       const BkVector3& direction) {
  return Find(
      [&](const Entry& e) {
        return e.packet.Opcode() == opcode && e.id == id && SameBits(e.position, position) &&
               SameBits(e.direction, direction);
      },
      [&](Entry& e) {
        WriteEntityReport(&e.packet, opcode, id, position, direction);
        e.id = id;
        e.position = position;
        e.direction = direction;
      });
}

// Position and direction are neither compared nor stored here; the entry keeps those of its
// earlier report, and the opcode test in Get tells the two kinds apart.
const BkPacket& EntityReportCache::GetLeftView(int id) {
  return Find([id](const Entry& e) { return e.packet.Opcode() == MSG_LEAVE_VIEW && e.id == id; },
              [id](Entry& e) {
                WriteLeftView(&e.packet, id);
                e.id = id;
              });
}

BkPacket MakeLeftView(int id) {
  BkPacket packet(MSG_LEAVE_VIEW, sizeof id);
  WriteLeftView(&packet, id);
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
  // Tests the merged vectors before they are copied out, so a NaN or infinity from the client
  // leaves the caller's values untouched.
  if (!IsFiniteMoveState(newPosition, newDirection)) {
    return false;
  }
  *position = newPosition;
  *direction = newDirection;
  return true;
}

}  // namespace Brask
