/*
 * Plays one crowd member: once connected it asks for a player, registers the id it is given, moves
 * to its place and tracks what enters and leaves its view. Check counts the members in view once
 * the registry is complete, and Saw keeps that count from then on.
 */
#include "CrowdClient.h"

#include "CrowdRegistry.h"
#include "GameProtocol.h"
#include "LoadClock.h"
#include "LoadMessages.h"

CrowdClient::CrowdClient(BkIOReactor* reactor, CrowdRegistry* registry, const BkVector3& place)
    : BkPacketSocket(reactor, 4096, 16384),
      m_registry(registry),
      m_place(place),
      m_id(0),
      m_connected(false),
      m_lost(false),
      m_counting(false),
      m_membersSeen(0),
      m_joinMicros(0),
      m_completeMicros(0),
      m_faults(0) {}

void CrowdClient::OnConnect() {
  m_connected = true;
  const BkPacket request = PlayerRequest();
  SendPacket(&request);
  m_joinMicros = MonotonicMicros();
}

void CrowdClient::OnDisconnect(bool) {
  m_connected = false;
  m_lost = true;
}

// The disconnect that follows a failure is what the run counts.
void CrowdClient::OnError(int, const char*) {}

void CrowdClient::OnPacket(BkPacket* packet) {
  try {
    // Read before the opcode is looked at, so a failed read is a fault even for opcodes ignored
    // below.
    const int id = packet->ReadType(BkNetDataType<int>());
    switch (packet->Opcode()) {
      case Brask::MSG_PLAYER_CREATED: OnCreated(id); break;
      case Brask::MSG_ENTER_VIEW: Saw(id, true); break;
      case Brask::MSG_LEAVE_VIEW: Saw(id, false); break;
      default: break;
    }
  } catch (const BkPacketReadError&) {
    ++m_faults;
  }
}

void CrowdClient::OnCreated(int id) {
  if (m_id != 0 || !m_registry->Add(id)) {
    ++m_faults;
    return;
  }
  m_id = id;
  BkPacket move;
  WriteMoveRequest(&move, m_place, BkVector3());
  SendPacket(&move);
}

void CrowdClient::Saw(int id, bool entered) {
  const bool changed = entered ? m_seen.insert(id).second : m_seen.erase(id) == 1;
  if (!changed) {
    ++m_faults;
    return;
  }
  // Until Check has counted, only the set changes; counting here as well would count those members
  // twice.
  if (!m_counting || !m_registry->Contains(id)) return;
  if (!entered) {
    // The added one below stands for this member itself: of 50 members it must see 49. The time is
    // set once, so later changes do not move it.
    --m_membersSeen;
  } else if (++m_membersSeen + 1 == m_registry->Members() && m_completeMicros == 0) {
    m_completeMicros = MonotonicMicros();
  }
}

bool CrowdClient::Check(std::uint64_t now) {
  if (!m_counting && m_registry->Complete()) {
    m_counting = true;
    for (int id : m_seen) m_membersSeen += m_registry->Contains(id) ? 1 : 0;
    if (m_membersSeen + 1 == m_registry->Members()) m_completeMicros = now;
  }
  return Complete();
}
