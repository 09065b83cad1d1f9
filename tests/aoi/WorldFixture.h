#pragma once

#include "StubEntities.h"

#include <gtest/gtest.h>

#include <map>

namespace aoitest {

// Entities made directly from a stub type and put into the process's range list and update
// manager; whatever a test leaves in the world leaves it at the end.
class WorldTest : public ::testing::Test {
protected:
  WorldTest() : m_type("Stub", &m_log) {}
  void TearDown() override;

  StubEntity* Spawn(int id, float x, float z, float radius);
  // LeaveWorld outside a tick: the entity is gone when this returns.
  void Despawn(int id);
  void MoveTo(int id, float x, float z);
  StubEntity* Get(int id) { return m_entities.at(id); }
  std::vector<Event> TakeLog();

  std::vector<Event> m_log;
  StubType m_type;
  std::map<int, StubEntity*> m_entities;
};

}  // namespace aoitest
