#include "ViewPoint.h"

#include "Entity.h"
#include "UpdateManager.h"

#include <cassert>
#include <new>
#include <set>
#include <sstream>

namespace Brask {

ViewPointRangeListNode::ViewPointRangeListNode(ViewPoint* owner)
    : RangeListNode(TYPE_ENTITY, TIE_ENTITY),
      m_owner(owner),
      m_position(&owner->GetEntity()->GetPosition()) {}

// What a move and a report read of an entity node fits in its two lines.
static_assert(sizeof(ViewPointRangeListNode) == 128, "an entity node outgrew two cache lines");

float ViewPointRangeListNode::X() const { return m_position->x; }
float ViewPointRangeListNode::Z() const { return m_position->z; }

std::string ViewPointRangeListNode::ToString() const {
  std::ostringstream out;
  out << "entity { " << m_owner->GetEntity()->GetId() << " }";
  return out.str();
}

void ViewPointRangeListNode::Insert() {
  RangeList::Instance()->Add(this);
  RangeTrigger::ShuffleEntity(this, kRangeListEnd, kRangeListEnd);
}

ViewTrigger::ViewTrigger(ViewPoint* owner, float range)
    : RangeTrigger(owner->GetNode(), range), m_owner(owner) {}

void ViewTrigger::OnEnter(RangeListNode* node) {
  if (ViewPoint* seen = ToViewPoint(node)) seen->AddObserver(m_owner);
}

void ViewTrigger::OnLeave(RangeListNode* node) {
  if (ViewPoint* seen = ToViewPoint(node)) seen->RemoveObserver(m_owner);
}

void ViewTrigger::WarmFor(RangeListNode* node) {
  // Entering or leaving changes the observers of the entity inside, and the report goes to the
  // owner: a square that moves reports to its owner every time, but an entity jumping across many
  // squares reports to a different owner at each.
  if (ViewPoint* seen = ToViewPoint(node)) seen->GetObservers().Warm(m_owner);
  m_owner->GetEntity()->WarmForReport();
}

ViewPoint* ToViewPoint(RangeListNode* node) {
  if (node->GetType() != RangeListNode::TYPE_ENTITY) return nullptr;
  return static_cast<ViewPointRangeListNode*>(node)->GetOwner();
}

ViewPoint::ViewPoint(Entity* entity)
    : m_entity(entity), m_trigger(nullptr), m_dirty(false), m_node(this) {}

ViewPoint::~ViewPoint() = default;

void ViewPoint::Enter(const BkVector3& position, const BkVector3& direction, float radius) {
  assert(!m_trigger);
  if (m_trigger || !MayChangeRangeList()) return;
  m_entity->m_position = position;
  m_entity->m_direction = direction;
  m_trigger = new (m_triggerSpace) ViewTrigger(this, radius);
  m_node.Insert();
  m_trigger->Insert();
  UpdateManager::Instance()->Add(this);
}

void ViewPoint::Leave() {
  assert(m_trigger);
  if (!m_trigger || !MayChangeRangeList()) return;
  m_trigger->Withdraw();
  BkVector3& position = m_entity->m_position;
  position.x = kRangeListEnd;
  position.z = kRangeListEnd;
  TellObserversOfDeparture();
  m_node.Remove();
  m_trigger->~ViewTrigger();
  m_trigger = nullptr;
  UpdateManager::Instance()->Remove(this);
}

void ViewPoint::TellObserversOfDeparture() {
  // The squares that held this entity are exactly its observers' views, so the node's walk to
  // the tail would report each observer once; they are told straight from the set, in arrival
  // order, and the node leaves the lists from where it stands. As on the walk, each observer is
  // gone from the set when it is told, and the lists must not change meanwhile.
  RangeListNode::RunAsCrossingReports([this] {
    m_observers.Drain([](ViewPoint* observer) { observer->m_entity->WarmForReport(); },
                      [this](ViewPoint* observer) { observer->m_entity->OnLeaveView(m_entity); });
  });
}

void ViewPoint::AddObserver(ViewPoint* viewer) {
  if (m_observers.Insert(viewer)) viewer->m_entity->OnEnterView(m_entity);
}

void ViewPoint::RemoveObserver(ViewPoint* viewer) {
  if (m_observers.Erase(viewer)) viewer->m_entity->OnLeaveView(m_entity);
}

void ViewPoint::SetPosition(const BkVector3& position) {
  assert(m_trigger && "moved outside the world");
  if (!m_trigger || !MayChangeRangeList()) return;
  BkVector3& current = m_entity->m_position;
  if ((position - current).LengthSquared() < 0.0001f) return;
  const float oldX = current.x;
  const float oldZ = current.z;
  current = position;
  m_trigger->Move(oldX, oldZ);
  m_dirty = true;
}

void ViewPoint::SetDirection(const BkVector3& direction) {
  m_entity->m_direction = direction;
  m_dirty = true;
}

void ViewPoint::Update() {
  // After Leave nothing may use the entity; a mark made before Enter waits for the world.
  if (!m_dirty || !m_trigger) return;
  // Cleared first, so a move made by a report below is reported at the next tick.
  m_dirty = false;
  m_entity->OnEntityMoved(m_entity);
  ForEachObserver(&Entity::OnEntityMoved);
}

void ViewPoint::WarmForUpdate() const {
  // A moved entity's update starts with its entity and the first of its observers' slots, each
  // elsewhere in memory; a still one reads nothing more.
  if (!m_dirty) return;
  __builtin_prefetch(m_entity);
  m_observers.PrefetchSlots();
}

void ViewPoint::OnRemoved() {
  if (m_entity) delete m_entity;
}

void ViewPoint::ForEachObserver(void (Entity::*fn)(Entity* other)) {
  // Pinned, observers that leave during the walk become holes and newcomers are appended.
  m_observers.Pin();
  for (std::size_t i = 0; i < m_observers.SlotCount(); ++i) {
    if (ViewPoint* observer = m_observers.SlotAt(i)) (observer->m_entity->*fn)(m_entity);
  }
  m_observers.Unpin();
}

float ViewPoint::GetViewRadius() const { return m_trigger ? m_trigger->GetRange() : 0.0f; }

void ViewPoint::SetViewRadius(float radius) {
  if (m_trigger && MayChangeRangeList()) m_trigger->SetRange(radius);
}

void ViewPoint::VisitInRange(float radius, ViewPointVisitor* visitor) {
  if (!m_trigger) return;
  const BkVector3& centre = m_entity->GetPosition();
  const double limit = static_cast<double>(radius) * radius + 1e-6;
  std::set<ViewPoint*> found;
  // The X list is sorted, so each direction ends at the first node beyond the radius on X.
  auto collect = [&](RangeListNode* (RangeListNode::*step)() const) {
    for (RangeListNode* n = (m_node.*step)(); n && n->GetType() != RangeListNode::TYPE_TERMINATOR;
         n = (n->*step)()) {
      const double dx = static_cast<double>(n->X()) - centre.x;
      if (dx * dx > limit) break;
      ViewPoint* other = ToViewPoint(n);
      if (other && (other->m_entity->GetPosition() - centre).LengthSquared() <= limit) {
        found.insert(other);
      }
    }
  };
  collect(&RangeListNode::GetNextX);
  collect(&RangeListNode::GetPrevX);
  for (ViewPoint* other : found) visitor->Visit(other);
}

}  // namespace Brask
