/*
 * Sends a client what its player sees, encoding reports through one cache shared by the players.
 * Without a session, the event handlers return before touching that cache.
 */
#include "Player.h"

#include "BkPacketSocket.h"
#include "GameMessages.h"

namespace Brask {

namespace {

// Every player's reports go through the one loop thread.
EntityReportCache g_reports;

}  // namespace

void Player::AttachSession(BkPacketSocket* session) {
  m_session = session;
  // RegionServer attaches the session before EnterWorld, so this report carries the position held
  // before entry.
  SendReport(MSG_PLAYER_CREATED, this);
}

bool Player::SendPacket(const BkPacket* packet) {
  if (!m_session) {
    return false;
  }
  return m_session->SendPacket(packet);
}

void Player::OnLeaveView(Entity* other) {
  // Checking here, not just in SendPacket, avoids encoding a report nobody receives and pushing
  // out a cached one.
  if (m_session) SendPacket(&g_reports.GetLeftView(other->GetId()));
}

void Player::WarmForReport() const {
  if (m_session) m_session->WarmForSend();
}

void Player::OnEnterView(Entity* other) {
  if (m_session) {
    SendReport(MSG_ENTER_VIEW, other);
  }
}

void Player::OnEntityMoved(Entity* other) {
  if (m_session) {
    SendReport(MSG_MOVE, other);
  }
}

void Player::SendReport(unsigned short opcode, Entity* about) {
  SendPacket(&g_reports.Get(opcode, about->GetId(), about->GetPosition(), about->GetDirection()));
}

}  // namespace Brask
