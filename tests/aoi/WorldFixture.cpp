/*
 * Puts stub entities into the process-wide world and takes them out again, with a map by id so
 * that a test's leftovers can be cleared.
 */
#include "WorldFixture.h"

#include "RangeList.h"
#include "UpdateManager.h"

namespace aoitest {

void WorldTest::TearDown() {
  while (!m_entities.empty()) Despawn(m_entities.begin()->first);
  // Both axes and the update manager must be empty, because the next test shares these instances.
  Brask::RangeList* list = Brask::RangeList::Instance();
  EXPECT_EQ(list->GetHead()->GetNextX(), list->GetTail());
  EXPECT_EQ(list->GetHead()->GetNextZ(), list->GetTail());
  EXPECT_EQ(Brask::UpdateManager::Instance()->GetCount(), 0);
}

StubEntity* WorldTest::Spawn(int id, float x, float z, float radius) {
  auto* entity = static_cast<StubEntity*>(m_type.Create(id));
  m_entities[id] = entity;
  entity->EnterWorld(BkVector3(x, 0.0f, z), BkVector3(), radius);
  return entity;
}

void WorldTest::Despawn(int id) {
  StubEntity* entity = m_entities.at(id);
  // Erased first, as the entity may be deleted inside LeaveWorld().
  m_entities.erase(id);
  entity->LeaveWorld();
}

void WorldTest::MoveTo(int id, float x, float z) {
  StubEntity* entity = Get(id);
  entity->SetPosition(BkVector3(x, entity->GetPosition().y, z));
}

std::vector<Event> WorldTest::TakeLog() {
  std::vector<Event> log;
  log.swap(m_log);
  return log;
}

}  // namespace aoitest
