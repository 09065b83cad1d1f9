/*
 * Applies server packets to the entity registry and the camera, and turns input into requests.
 * UpdateInput does not move the player: it sends the wanted position and direction, and player and
 * camera change when a MSG_MOVE for that id comes in. The player is registered like other
 * entities, but a leave message can unregister it while m_player still points to it. From then on
 * the session alone is responsible for deleting it.
 */
#include "GameSession.h"

#include "BkMoveState.h"
#include "BkPacket.h"
#include "ClientEntity.h"
#include "GameProtocol.h"

#include <cassert>

namespace {

const float kStep = 5.0f;
const float kTurn = 0.08726647f;  // 5 degrees
const float kPi = 3.1415927f;
const BkVector3 kFollowLift(0.0f, 20.0f, 0.0f);

struct EntityReport {
  int id;
  BkVector3 position;
  BkVector3 direction;
};

// The whole body is read before anything changes; components the flags leave out stay 0. A
// non-finite value is refused like a short body: it would spoil the camera for good.
bool ReadReport(BkPacket* packet, EntityReport* r) {
  r->id = packet->ReadType(BkNetDataType<int>());
  ReadMoveState(packet, &r->position, &r->direction);
  return Brask::IsFiniteMoveState(r->position, r->direction);
}

D3DXVECTOR3 ToD3DX(const BkVector3& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

}  // namespace

GameSession::GameSession(Camera* camera, IRequestSender* sender)
    : m_camera(camera), m_sender(sender), m_player(nullptr), m_lastCursor{0, 0} {}

GameSession::~GameSession() { DeleteEntities(); }

void GameSession::DeleteEntities() {
  // This must come before DeleteAllEntities. Afterwards a registered player would already be
  // deleted, and reading its id would touch freed memory.
  DropUnregisteredPlayer();
  DeleteAllEntities();
  m_player = nullptr;
}

void GameSession::DropUnregisteredPlayer() {
  // Pointers are compared, not just ids: after the player has left the view, an enter message may
  // have registered a different entity under the same id. The old player then still has to be
  // deleted here.
  if (m_player && FindEntity(m_player->GetId()) != m_player) delete m_player;
  m_player = nullptr;
}

void GameSession::OnConnected() {
  BkPacket packet(Brask::MSG_PLAYER_REQUEST);
  packet.AppendType(static_cast<unsigned char>(1));
  m_sender->SendRequest(packet);
}

void GameSession::HandlePacket(BkPacket* packet) {
  try {
    switch (packet->Opcode()) {
      case Brask::MSG_MOVE: HandleMoved(packet); break;
      case Brask::MSG_ENTER_VIEW: HandleEntered(packet); break;
      case Brask::MSG_LEAVE_VIEW: HandleLeft(packet); break;
      case Brask::MSG_PLAYER_CREATED: HandleOwnPlayer(packet); break;
      default: break;
    }
  } catch (const BkPacketReadError&) {
    // A short body: discarded whole.
  }
}

void GameSession::HandleMoved(BkPacket* packet) {
  EntityReport r;
  if (!ReadReport(packet, &r)) return;
  Entity* e = FindEntity(r.id);
  if (!e) return;
  // Saved before SetDirection overwrites it, because FollowTarget turns the camera by the new
  // direction minus this one.
  m_lastDirection = e->GetDirection();
  const BkVector3 old = e->GetPosition();
  e->SetPosition(r.position);
  e->SetDirection(r.direction);
  if (e == m_player) {
    // The camera travels with the player, then turns as far as the player did.
    D3DXVECTOR3 eye;
    m_camera->GetPosition(&eye);
    // Orbit measures the distance from the eye to the new target. Without this shift that distance
    // would change with every step the player takes.
    m_camera->SetPosition(eye + ToD3DX(r.position - old));
    FollowTarget(m_player->GetPosition(), m_player->GetDirection());
  }
}

void GameSession::HandleEntered(BkPacket* packet) {
  EntityReport r;
  if (!ReadReport(packet, &r)) return;
  if (FindEntity(r.id)) return;  // already in view: nothing new is made
  Entity* e = new Entity(r.id);
  e->SetPosition(r.position);
  e->SetDirection(r.direction);
  AddEntity(e);
}

void GameSession::HandleLeft(BkPacket* packet) {
  const int id = packet->ReadType(BkNetDataType<int>());
  // An unknown id gives null, and deleting null does nothing.
  Entity* e = RemoveEntity(id);
  // The own player stays valid while it is set; every other entity goes with its label.
  if (e != m_player) delete e;
}

void GameSession::HandleOwnPlayer(BkPacket* packet) {
  EntityReport r;
  if (!ReadReport(packet, &r)) return;
  // A player that is still registered is only forgotten here, not deleted. If it has the id just
  // reported, the removal below deletes it, once; under another id it stays in the registry as an
  // ordinary entity.
  DropUnregisteredPlayer();
  // A registered entity of the same id is replaced by the player.
  Entity* same = RemoveEntity(r.id);
  delete same;
  m_player = new Entity(r.id);
  m_player->SetPosition(r.position);
  m_player->SetDirection(r.direction);
  AddEntity(m_player);
  FollowTarget(r.position, r.direction);
}

void GameSession::FollowTarget(const BkVector3& position, const BkVector3& direction) {
  const BkVector3 target = position + kFollowLift;
  const BkVector3 d = direction - m_lastDirection;
  m_camera->Orbit(d.y, d.z, ToD3DX(target));
}

// Works on copies of the position and direction, combines all held keys in them and sends at most
// one message per step. W wins over S, J over K and A over D when both are held.
void GameSession::UpdateInput(const IInputState& input) {
  assert(m_player && "m_player");
  BkVector3 pos = m_player->GetPosition();
  BkVector3 dir = m_player->GetDirection();
  bool forward = true;
  bool changed = false;

  const bool w = input.IsHeld(InputKey::W);
  if (w || input.IsHeld(InputKey::S)) {
    D3DXMATRIX r;
    D3DXMatrixRotationYawPitchRoll(&r, dir.y, dir.x, dir.z);
    const D3DXVECTOR3 ahead(0, 0, 1);
    D3DXVECTOR3 v;
    // Turning the z axis by the player's angles gives the direction it faces. At a yaw of a
    // quarter turn that is (1, 0, 0), so W adds 5 to x and S takes 5 away.
    D3DXVec3TransformCoord(&v, &ahead, &r);
    const float step = w ? kStep : -kStep;
    pos += BkVector3(v.x * step, v.y * step, v.z * step);
    forward = w;
    changed = true;
  }
  if (input.IsHeld(InputKey::J)) {
    pos.y += kStep / 2;
    changed = true;
  } else if (input.IsHeld(InputKey::K)) {
    pos.y -= kStep / 2;
    changed = true;
  }
  const bool a = input.IsHeld(InputKey::A);
  if (a || input.IsHeld(InputKey::D)) {
    // Backwards, the senses of A and D swap.
    dir.y += (a == forward) ? -kTurn : kTurn;
    // Keeps the yaw between -pi and pi. From 3.10 a positive turn gives 3.187, which wraps to
    // -3.096; FollowTarget later sees a difference of about -6.196, which is the same rotation as
    // 0.087.
    if (dir.y < -kPi) {
      dir.y += 2 * kPi;
    } else if (dir.y > kPi) {
      dir.y -= 2 * kPi;
    }
    changed = true;
  }
  if (changed) {
    BkPacket packet(Brask::MSG_MOVE);
    WriteMoveState(&packet, Brask::kFullMoveState, &pos, &dir);
    m_sender->SendRequest(packet);
  }

  const POINT cursor = input.GetCursor();
  if (input.IsHeld(InputKey::RightButton) &&
      (cursor.x != m_lastCursor.x || cursor.y != m_lastCursor.y)) {
    const BkVector3 target = m_player->GetPosition() + kFollowLift;
    // A drag of 100 pixels turns the camera by one radian, so 50 pixels to the side give a yaw of
    // 0.5. This happens locally, without a request.
    m_camera->Orbit(static_cast<float>(cursor.x - m_lastCursor.x) / 100.0f,
                    static_cast<float>(cursor.y - m_lastCursor.y) / 100.0f, ToD3DX(target));
  }
  // Stored even while the button is up, so a new drag starts from the latest cursor position
  // instead of jumping by the distance moved in between.
  m_lastCursor = cursor;
}
