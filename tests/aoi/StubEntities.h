#pragma once

#include "Entity.h"
#include "ViewPoint.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// Entities that record what the world tells them, for tests of the area of interest.
namespace aoitest {

struct Event {
  enum Kind { ENTER_VIEW, LEAVE_VIEW, MOVED, ENTER_WORLD, LEAVE_WORLD, DESTROYED };
  Kind kind;
  int self;
  int other;
  bool operator==(const Event& e) const {
    return kind == e.kind && self == e.self && other == e.other;
  }
};

std::string ToString(const Event& e);
std::ostream& operator<<(std::ostream& out, const Event& e);

class StubEntity : public Brask::Entity {
public:
  StubEntity(Brask::EntityType* type, int id, std::vector<Event>* log);
  ~StubEntity() override;

  void OnEnterView(Brask::Entity* other) override;
  void OnLeaveView(Brask::Entity* other) override;
  void OnEntityMoved(Brask::Entity* other) override;
  void OnEnterWorld() override;
  void OnLeaveWorld() override;

  // Run after the event is logged; tests use them to call back into the world.
  std::function<void(StubEntity* self, Brask::Entity* other)> onEnterView;
  std::function<void(StubEntity* self, Brask::Entity* other)> onLeaveView;
  std::function<void(StubEntity* self, Brask::Entity* other)> onEntityMoved;
  std::function<void(StubEntity* self)> onLeaveWorld;
  bool* destroyedFlag = nullptr;

private:
  std::vector<Event>* m_log;
};

class StubType : public Brask::EntityType {
public:
  StubType(const char* name, std::vector<Event>* log);
  Brask::Entity* Create(int id) override;
  const char* GetName() override { return m_name.c_str(); }

private:
  std::string m_name;
  std::vector<Event>* m_log;
};

// Ids of the entities whose view points see this entity.
std::set<int> ObserverIds(const Brask::Entity* entity);

// Both lists of the range list are in ascending (key, tie rank) order and hold the same nodes,
// and their towers link the nodes that stand high enough, in that order.
bool RangeListIsSorted(std::string* why);

}  // namespace aoitest
