#pragma once

#include "Entity.h"

class BkPacket;
class BkPacketSocket;

namespace Brask {

// The entity of one connected client: turns the view and movement events of the world into
// game messages on the client's connection. Without a connection it sends nothing.
class Player : public Entity {
public:
  Player(EntityType* type, int id) : Entity(type, id), m_session(nullptr) {}

  // Binds the connection and announces the player's own entity to it.
  void AttachSession(BkPacketSocket* session);
  // Forgets a connection that closed: whatever the player is told from then on, while it
  // leaves, would be dropped with the connection's output.
  void DetachSession() { m_session = nullptr; }
  BkPacketSocket* GetSession() const { return m_session; }
  // False when no connection is bound.
  bool SendPacket(const BkPacket* packet);

  void OnLeaveView(Entity* other) override;
  void OnEnterView(Entity* other) override;
  void OnEntityMoved(Entity* other) override;
  void WarmForReport() const override;

private:
  void SendReport(unsigned short opcode, Entity* about);

  BkPacketSocket* m_session;
};

}  // namespace Brask
