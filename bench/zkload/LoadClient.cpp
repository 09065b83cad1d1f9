#include "LoadClient.h"

#include "BkMoveState.h"
#include "BkVector3.h"
#include "GameProtocol.h"
#include "LoadClock.h"
#include "LoadMessages.h"

LoadClient::LoadClient(BkIOReactor* reactor, LoadStats* stats, const WalkRegion& region,
                       std::uint64_t seed, unsigned slot, unsigned echoCapacity)
    : BkPacketSocket(reactor, 4096, 16384),
      m_stats(stats),
      m_walk(region, seed),
      m_echoes(echoCapacity),
      m_answers(nullptr),
      m_slot(slot),
      m_connected(false),
      m_playerId(0),
      m_ready(false) {}

bool LoadClient::Send(const BkPacket& packet) {
  if (!SendPacket(&packet)) return false;
  m_stats->bytesOut += packet.Size() + kHeaderSize;
  return true;
}

void LoadClient::OnConnect() {
  m_connected = true;
  Send(PlayerRequest());
}

void LoadClient::OnDisconnect(bool) {
  m_connected = false;
  m_playerId = 0;
  m_ready = false;
  ++m_stats->lost;
}

// The disconnect that follows a failure is what the run counts.
void LoadClient::OnError(int, const char*) {}

void LoadClient::SendMove(std::uint64_t nowMicros) {
  m_walk.Step();
  const BkVector3 position(m_walk.X(), kHeight, m_walk.Z());
  const BkVector3 direction(0.0f, m_walk.Yaw(), 0.0f);
  WriteMoveRequest(&m_move, position, direction);
  if (!Send(m_move)) return;
  ++m_stats->moves;
  m_echoes.Sent(position.x, position.y, position.z, nowMicros);
}

void LoadClient::OnPacket(BkPacket* packet) {
  m_stats->bytesIn += packet->Size() + kHeaderSize;
  const FrameKind kind = FrameKindOf(packet->Opcode());
  ++m_stats->frames[kind];
  try {
    if (kind == FRAME_CREATED) {
      m_playerId = packet->ReadType(BkNetDataType<int>());
      // Off the spot where every new player appears at once, not at its first turn.
      SendMove(MonotonicMicros());
    } else if (kind == FRAME_MOVED && m_playerId != 0)
      OnOwnMove(packet);
  } catch (const BkPacketReadError&) {
    // A short report is counted as received and otherwise ignored.
  }
}

void LoadClient::OnOwnMove(BkPacket* packet) {
  if (packet->ReadType(BkNetDataType<int>()) != m_playerId) return;
  m_ready = true;
  BkVector3 position, direction;
  ReadMoveState(packet, &position, &direction);
  std::uint64_t roundTrip = 0;
  if (m_echoes.Echoed(position.x, position.y, position.z, MonotonicMicros(), &roundTrip, m_answers))
    m_stats->echo.Record(roundTrip);
}
