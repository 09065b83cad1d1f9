/*
 * Adapts the server's entities to the benchmark's interface: each id indexes a slot holding an
 * entity whose view callbacks bump counters shared by the whole model. An id must have entered
 * before it moves or leaves, since its slot is dereferenced without a check.
 */
#include "RangeListAoi.h"

#include "Entity.h"
#include "UpdateManager.h"

namespace {

class CountingEntity : public Brask::Entity {
public:
  CountingEntity(int id, AoiCounts* counts) : Brask::Entity(nullptr, id), m_counts(counts) {}
  void OnEnterView(Brask::Entity*) override { ++m_counts->enters; }
  void OnLeaveView(Brask::Entity*) override { ++m_counts->leaves; }
  void OnEntityMoved(Brask::Entity*) override { ++m_counts->moved; }

private:
  AoiCounts* m_counts;
};

}  // namespace

RangeListAoi::RangeListAoi(int maxId) : m_entities(static_cast<std::size_t>(maxId) + 1, nullptr) {}

RangeListAoi::~RangeListAoi() {
  // Slots of ids that left or never entered are null. Members outlive this body, so callbacks
  // raised by a departure can still reach m_counts.
  for (Brask::Entity* e : m_entities) {
    if (e) e->LeaveWorld();
  }
}

void RangeListAoi::Enter(int id, float x, float z, float radius) {
  m_entities[id] = new CountingEntity(id, &m_counts);
  m_entities[id]->EnterWorld(BkVector3(x, 0.0f, z), BkVector3(), radius);
}

void RangeListAoi::Leave(int id) {
  m_entities[id]->LeaveWorld();
  m_entities[id] = nullptr;
}

void RangeListAoi::Move(int id, float x, float z) {
  m_entities[id]->SetPosition(BkVector3(x, 0.0f, z));
}

void RangeListAoi::Tick() { Brask::UpdateManager::Instance()->UpdateAll(); }
