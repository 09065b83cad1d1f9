/*
 * Gives each entity a view point of its own and forwards placement, movement and range queries to
 * it, while position and direction are stored in the entity. Entity types live in one map shared
 * by the whole process, keyed by name.
 */
#include "Entity.h"

#include "BkMoveState.h"
#include "GameProtocol.h"
#include "RangeList.h"
#include "ViewPoint.h"

#include <map>
#include <string>

namespace Brask {

namespace {

std::map<std::string, EntityType*> g_entityTypes;

}  // namespace

Entity::Entity(EntityType* type, int id)
    : m_type(type), m_id(id), m_viewPoint(nullptr), m_speed(0.0f), m_leftWorld(false) {
  // Created in the body, when the entity's other members are already initialized.
  m_viewPoint = new ViewPoint(this);
}

Entity::~Entity() { delete m_viewPoint; }

void Entity::WriteToPacket(BkPacket* packet) {
  WriteMoveState(packet, kFullMoveState, &m_position, &m_direction);
}

unsigned char Entity::ReadFromPacket(BkPacket* packet) {
  return ReadMoveState(packet, &m_position, &m_direction);
}

void Entity::OnMoveFinished(Controller*) {}
void Entity::OnMoveStopped(Controller*) {}
void Entity::OnTimer(Controller*) {}
void Entity::OnLeaveView(Entity*) {}
void Entity::WarmForReport() const {}
void Entity::OnEnterView(Entity*) {}
void Entity::OnEntityMoved(Entity*) {}
void Entity::OnEnterWorld() {}
void Entity::OnLeaveWorld() {}

void Entity::EnterWorld(const BkVector3& position, const BkVector3& direction, float viewRadius) {
  // Refused whole from a crossing report, before the entity hears of it.
  if (!MayChangeRangeList()) return;
  // The view point enters first, so OnEnterWorld runs after the placement.
  m_viewPoint->Enter(position, direction, viewRadius);
  OnEnterWorld();
}

void Entity::LeaveWorld() {
  if (!MayChangeRangeList()) return;
  // The hook and the flag come before Leave, because Leave may delete this entity; nothing here
  // may touch a member after it.
  OnLeaveWorld();
  m_leftWorld = true;
  m_viewPoint->Leave();
}

bool Entity::IsInWorld() const { return m_viewPoint->IsInWorld(); }

void Entity::SetPosition(const BkVector3& position) { m_viewPoint->SetPosition(position); }
void Entity::SetDirection(const BkVector3& direction) { m_viewPoint->SetDirection(direction); }
float Entity::GetViewRadius() const { return m_viewPoint->GetViewRadius(); }
void Entity::SetViewRadius(float radius) { m_viewPoint->SetViewRadius(radius); }

void Entity::VisitInRange(float radius, ViewPointVisitor* visitor) {
  m_viewPoint->VisitInRange(radius, visitor);
}

EntityType::EntityType(float a, float b, float c, float d) : m_values{a, b, c, d} {}

EntityType::~EntityType() = default;

bool RegisterEntityType(EntityType* type) {
  return g_entityTypes.emplace(type->GetName(), type).second;
}

EntityType* FindEntityType(const char* name) {
  // The look-up builds a std::string from name, so name must not be null.
  auto it = g_entityTypes.find(name);
  return it == g_entityTypes.end() ? nullptr : it->second;
}

void DestroyEntityTypes() {
  // Entities keep plain pointers to their type, so GetType dangles for any entity that outlives
  // this call. Until clear runs, the map still holds deleted types, so a type's destructor must
  // not look types up.
  for (auto& entry : g_entityTypes) delete entry.second;
  g_entityTypes.clear();
}

}  // namespace Brask
