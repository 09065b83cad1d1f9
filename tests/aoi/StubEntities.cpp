/*
 * Entities that record their callbacks as events in a log shared with the test, and helpers that
 * collect an entity's observers and check the structure of the range list. Where a callback has a
 * test hook, the event is logged first, so whatever the hook sets off stands after its cause. The
 * structure check walks both axis lists, compares their nodes and only then follows the towers.
 */
#include "StubEntities.h"

#include "RangeList.h"

#include <ostream>
#include <sstream>

namespace aoitest {

std::string ToString(const Event& e) {
  // Indexed by the event's kind, so the names must keep the order of the enumerators.
  static const char* const kNames[] = {"enter",      "leave",      "moved",
                                       "enterWorld", "leaveWorld", "destroyed"};
  std::ostringstream out;
  out << kNames[e.kind] << "(" << e.self << ", " << e.other << ")";
  return out.str();
}

// Lets gtest print events readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Event& e) { return out << ToString(e); }

StubEntity::StubEntity(Brask::EntityType* type, int id, std::vector<Event>* log)
    : Brask::Entity(type, id), m_log(log) {}

StubEntity::~StubEntity() {
  // The log must outlive the entity; 0 stands for no other entity.
  m_log->push_back({Event::DESTROYED, GetId(), 0});
  if (destroyedFlag) *destroyedFlag = true;
}

void StubEntity::OnEnterView(Brask::Entity* other) {
  m_log->push_back({Event::ENTER_VIEW, GetId(), other->GetId()});
  if (onEnterView) onEnterView(this, other);
}

void StubEntity::OnLeaveView(Brask::Entity* other) {
  m_log->push_back({Event::LEAVE_VIEW, GetId(), other->GetId()});
  if (onLeaveView) onLeaveView(this, other);
}

void StubEntity::OnEntityMoved(Brask::Entity* other) {
  m_log->push_back({Event::MOVED, GetId(), other->GetId()});
  if (onEntityMoved) onEntityMoved(this, other);
}

void StubEntity::OnEnterWorld() { m_log->push_back({Event::ENTER_WORLD, GetId(), 0}); }
void StubEntity::OnLeaveWorld() {
  m_log->push_back({Event::LEAVE_WORLD, GetId(), 0});
  if (onLeaveWorld) onLeaveWorld(this);
}

StubType::StubType(const char* name, std::vector<Event>* log)
    : Brask::EntityType(0.0f, 0.0f, 0.0f, 0.0f), m_name(name), m_log(log) {}

Brask::Entity* StubType::Create(int id) { return new StubEntity(this, id, m_log); }

// A set, so tests compare observers whatever order they are held in.
std::set<int> ObserverIds(const Brask::Entity* entity) {
  std::set<int> ids;
  for (Brask::ViewPoint* vp : entity->GetViewPoint()->GetObservers()) {
    ids.insert(vp->GetEntity()->GetId());
  }
  return ids;
}

namespace {

template <class Next, class Key>
bool AxisSorted(const char* axis, Next next, Key key, std::set<Brask::RangeListNode*>* nodes,
                std::string* why) {
  Brask::RangeListNode* head = Brask::RangeList::Instance()->GetHead();
  Brask::RangeListNode* prev = nullptr;
  for (Brask::RangeListNode* n = next(head); n != Brask::RangeList::Instance()->GetTail();
       n = next(n)) {
    // A null link before the tail means a broken chain; it is caught before the node is used.
    if (!n) {
      *why = std::string(axis) + " list does not reach the tail";
      return false;
    }
    // Keys are compared exactly. On equal keys the tie rank may not fall: ranks 0, 1 pass and 1, 0
    // fail, while equal ranks may stand in either order.
    if (prev &&
        (key(n) < key(prev) || (key(n) == key(prev) && n->GetTieRank() < prev->GetTieRank()))) {
      *why =
          std::string(axis) + " list out of order at " + prev->ToString() + " / " + n->ToString();
      return false;
    }
    nodes->insert(n);
    prev = n;
  }
  return true;
}

// Every level of the towers links exactly the nodes of the list that stand that high, in the
// list's order, both ways.
bool TowersFollowList(int axis, std::string* why) {
  Brask::RangeListNode* head = Brask::RangeList::Instance()->GetHead();
  Brask::RangeListNode* tail = Brask::RangeList::Instance()->GetTail();
  const std::string name = axis == 0 ? "X" : "Z";
  // Level 0 is the list itself. The head's height bounds the levels checked.
  for (int level = 1; level <= head->GetHeight(); ++level) {
    Brask::RangeListNode* expected = head;
    for (Brask::RangeListNode* n = head; n != tail;) {
      // Skips nodes too low for this level: at level 2, heights 1, 3, 2 give the second node, then
      // the third. The tail is accepted whatever its height, so it closes every level.
      Brask::RangeListNode* next = n->GetNextAt(axis, 0);
      while (next != tail && next->GetHeight() < level) next = next->GetNextAt(axis, 0);
      if (expected->GetNextAt(axis, level) != next || next->GetPrevAt(axis, level) != expected) {
        *why = name + " tower level " + std::to_string(level) + " misses " + next->ToString();
        return false;
      }
      expected = next;
      n = next;
    }
  }
  return true;
}

}  // namespace

// Writes the reason only on failure, and stops at the first fault found.
bool RangeListIsSorted(std::string* why) {
  using Node = Brask::RangeListNode;
  std::set<Node*> inX;
  std::set<Node*> inZ;
  if (!AxisSorted(
          "X", [](Node* n) { return n->GetNextX(); }, [](Node* n) { return n->X(); }, &inX, why) ||
      !AxisSorted(
          "Z", [](Node* n) { return n->GetNextZ(); }, [](Node* n) { return n->Z(); }, &inZ, why)) {
    return false;
  }
  // A node linked on one axis only would pass both order checks.
  if (inX != inZ) {
    *why = "the lists hold different nodes";
    return false;
  }
  // Last, because the tower walk has no null check and relies on lists already known to reach the
  // tail.
  return TowersFollowList(0, why) && TowersFollowList(1, why);
}

}  // namespace aoitest
