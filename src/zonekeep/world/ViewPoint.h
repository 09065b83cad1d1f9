#pragma once

#include "BkVector3.h"
#include "InsertionOrderedSet.h"
#include "RangeTrigger.h"
#include "Updatable.h"

#include <string>

namespace Brask {

class Entity;
class ViewPoint;

// The entity node of a view point: its keys are the entity's x and z.
class ViewPointRangeListNode : public RangeListNode {
public:
  explicit ViewPointRangeListNode(ViewPoint* owner);

  float X() const override;
  float Z() const override;
  std::string ToString() const override;

  // Links the node before the tail and walks it in from the highest float on both axes.
  void Insert();

  ViewPoint* GetOwner() const { return m_owner; }

private:
  ViewPoint* m_owner;
  // The entity's position, read straight: walks read keys of every node they pass.
  const BkVector3* m_position;
};

// An entity's view: the square around its node, whose entries add the owner to the observers of
// the entity inside.
class ViewTrigger : public RangeTrigger {
public:
  ViewTrigger(ViewPoint* owner, float range);

  void OnEnter(RangeListNode* node) override;
  void OnLeave(RangeListNode* node) override;
  void WarmFor(RangeListNode* node) override;

private:
  ViewPoint* m_owner;
};

// Handed every view point that a range query found.
class ViewPointVisitor {
public:
  virtual void Visit(ViewPoint* viewPoint) = 0;

protected:
  ~ViewPointVisitor() = default;
};

// An entity's part in the area of interest: its node in the range list, its view trigger, the
// view points that see it, and the per-tick report of its moves.
class ViewPoint final : public Updatable {
public:
  explicit ViewPoint(Entity* entity);
  // Leave() has unlinked the node.
  ~ViewPoint();

  void Enter(const BkVector3& position, const BkVector3& direction, float radius);
  void Leave();
  bool IsInWorld() const { return m_trigger != nullptr; }

  void AddObserver(ViewPoint* viewer);
  void RemoveObserver(ViewPoint* viewer);

  // A move below 0.01 changes nothing; any longer move is carried out at once.
  void SetPosition(const BkVector3& position);
  void SetDirection(const BkVector3& direction);

  void Update() override;
  void OnRemoved() override;
  void WarmForUpdate() const override;

  // Calls (observer's entity->*fn)(this view point's entity) for every observer in order. An
  // observer that leaves during the walk is skipped from then on; none is called twice.
  void ForEachObserver(void (Entity::*fn)(Entity* other));

  Entity* GetEntity() const { return m_entity; }
  const InsertionOrderedSet<ViewPoint*>& GetObservers() const { return m_observers; }
  ViewPointRangeListNode* GetNode() { return &m_node; }
  ViewTrigger* GetTrigger() const { return m_trigger; }
  bool IsDirty() const { return m_dirty; }

  // 0 outside the world.
  float GetViewRadius() const;
  // Does nothing outside the world.
  void SetViewRadius(float radius);
  // Every other entity within radius in three dimensions, handed over in ascending order of
  // their view points' addresses. Nothing outside the world.
  void VisitInRange(float radius, ViewPointVisitor* visitor);

private:
  void TellObserversOfDeparture();

  Entity* m_entity;
  ViewTrigger* m_trigger;  // in m_triggerSpace while in the world, else null
  bool m_dirty;
  // In arrival order, which Update's reports follow.
  InsertionOrderedSet<ViewPoint*> m_observers;
  // The node and the trigger live in the view point: one allocation for what a move touches,
  // side by side, and none when the entity enters.
  ViewPointRangeListNode m_node;
  alignas(ViewTrigger) unsigned char m_triggerSpace[sizeof(ViewTrigger)];
};

// The view point of an entity node, else null.
ViewPoint* ToViewPoint(RangeListNode* node);

}  // namespace Brask
