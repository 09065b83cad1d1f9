#pragma once

#include "BkVector3.h"

class BkPacket;

namespace Brask {

class Controller;
class EntityType;
class ViewPoint;
class ViewPointVisitor;

// The base of everything in the region's world. The event operations do nothing here; players
// and NPCs override them. An entity is deleted only through its view point leaving the update
// manager (see LeaveWorld).
class Entity {
public:
  Entity(EntityType* type, int id);
  // Deletes the view point.
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  // The movement-state block with position and all three direction components.
  virtual void WriteToPacket(BkPacket* packet);
  // Reads a movement-state block straight into position and direction, without moving the entity
  // in the world; returns the block's flags.
  virtual unsigned char ReadFromPacket(BkPacket* packet);
  virtual void OnMoveFinished(Controller* controller);
  virtual void OnMoveStopped(Controller* controller);
  virtual void OnTimer(Controller* controller);
  // other is no longer inside this entity's view.
  virtual void OnLeaveView(Entity* other);
  // other came inside this entity's view.
  virtual void OnEnterView(Entity* other);
  // Once per tick in which other moved or turned: told to other itself and to all who see it.
  virtual void OnEntityMoved(Entity* other);
  // Reads what a report to this entity will touch, so that, asked of many entities in a row
  // before reporting to each, their waits on memory overlap.
  virtual void WarmForReport() const;
  virtual void OnEnterWorld();
  virtual void OnLeaveWorld();

  // Both are refused whole when asked from a crossing report (see MayChangeRangeList).
  void EnterWorld(const BkVector3& position, const BkVector3& direction, float viewRadius);
  // Outside a world tick the entity is deleted before this returns; inside one, at the end of the
  // tick. Do not touch the entity afterwards.
  void LeaveWorld();
  bool IsInWorld() const;

  void SetPosition(const BkVector3& position);
  void SetDirection(const BkVector3& direction);
  // Outside the world: radius 0, SetViewRadius and VisitInRange do nothing.
  float GetViewRadius() const;
  void SetViewRadius(float radius);
  void VisitInRange(float radius, ViewPointVisitor* visitor);

  int GetId() const { return m_id; }
  EntityType* GetType() const { return m_type; }
  ViewPoint* GetViewPoint() const { return m_viewPoint; }
  const BkVector3& GetPosition() const { return m_position; }
  const BkVector3& GetDirection() const { return m_direction; }
  float GetSpeed() const { return m_speed; }
  void SetSpeed(float speed) { m_speed = speed; }

private:
  friend class ViewPoint;

  EntityType* m_type;
  int m_id;
  ViewPoint* m_viewPoint;
  BkVector3 m_position;
  BkVector3 m_direction;
  float m_speed;
  bool m_leftWorld;
};

// A kind of entity; creates entities of that kind by id.
class EntityType {
public:
  EntityType(float a, float b, float c, float d);
  virtual ~EntityType();
  EntityType(const EntityType&) = delete;
  EntityType& operator=(const EntityType&) = delete;

  // A new entity of this type, owned by the caller.
  virtual Entity* Create(int id) = 0;
  virtual const char* GetName() = 0;

private:
  [[maybe_unused]] float m_values[4];  // kept for the types built on this one; read nowhere yet
};

// The registry owns the types it stores. A name that is already registered keeps its first type,
// and the later one is neither stored nor deleted.
// Returns whether the type was stored; a rejected one stays the caller's.
bool RegisterEntityType(EntityType* type);
EntityType* FindEntityType(const char* name);
// Deletes every stored type in name order and empties the registry.
void DestroyEntityTypes();

}  // namespace Brask
