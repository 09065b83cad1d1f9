#include "GameMessages.h"

#include "BkMoveState.h"

#include <cstring>

namespace Brask {

namespace {

// The id and the full block.
constexpr unsigned int kEntityReportBody = 4 + 1 + 6 * 4;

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

EntityReportCache::EntityReportCache() : m_packet(0, kEntityReportBody), m_id(0) {}

const BkPacket& EntityReportCache::Get(unsigned short opcode, int id, const BkVector3& position,
                                       const BkVector3& direction) {
  if (m_packet.Opcode() != opcode || m_id != id || !SameBits(m_position, position) ||
      !SameBits(m_direction, direction)) {
    m_packet.Clear();
    WriteEntityReport(&m_packet, opcode, id, position, direction);
    m_id = id;
    m_position = position;
    m_direction = direction;
  }
  return m_packet;
}

const BkPacket& EntityReportCache::GetLeftView(int id) {
  if (m_packet.Opcode() != MSG_LEAVE_VIEW || m_id != id) {
    m_packet.Clear();
    WriteLeftView(&m_packet, id);
    m_id = id;
  }
  return m_packet;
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
  if (!IsFiniteMoveState(newPosition, newDirection)) {
    return false;
  }
  *position = newPosition;
  *direction = newDirection;
  return true;
}

}  // namespace Brask
