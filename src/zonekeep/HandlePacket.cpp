#include "BkPacket.h"
#include "GameMessages.h"
#include "Player.h"
#include "Region.h"
#include "RegionServer.h"
#include "Session.h"

namespace {

const BkVector3 kPlayerEntry(0.0f, 10.0f, 0.0f);
const BkVector3 kPlayerStart(0.0f, 25.0f, 0.0f);
const float kPlayerViewRadius = 800.0f;

}  // namespace

void RegionServer::HandlePacket(Session* session, BkPacket* packet) {
  switch (packet->Opcode()) {
    case Brask::MSG_PLAYER_REQUEST: HandlePlayerRequest(session); break;
    case Brask::MSG_MOVE: HandleMove(session, packet); break;
    default: break;
  }
}

void RegionServer::HandlePlayerRequest(Session* session) {
  // One player per connection: a second one would be left behind, bound to a dead session,
  // when the connection closes.
  if (session->EntityID() > 0) {
    return;
  }
  Brask::Entity* entity = Brask::Region::Instance()->CreateEntity("Player");
  if (!entity) {
    return;
  }
  session->SetEntityID(entity->GetId());
  static_cast<Brask::Player*>(entity)->AttachSession(session);
  entity->EnterWorld(kPlayerEntry, BkVector3(), kPlayerViewRadius);
  entity->SetPosition(kPlayerStart);
}

void RegionServer::HandleMove(Session* session, BkPacket* packet) {
  const int id = session->EntityID();
  if (id <= 0) {
    return;
  }
  Brask::Entity* entity = Brask::Region::Instance()->FindEntity(id);
  if (!entity) {
    return;
  }
  m_moveFolder.Handle(session->Moves(), entity, packet);
}

void RegionServer::OnSessionClosed(Session* session) {
  const int id = session->EntityID();
  if (id > 0) {
    Brask::Region* region = Brask::Region::Instance();
    // A player leaving a crowd would otherwise be told of everyone in its view leaving it.
    if (auto* player = dynamic_cast<Brask::Player*>(region->FindEntity(id))) {
      player->DetachSession();
    }
    region->DestroyEntity(id);
  }
}
