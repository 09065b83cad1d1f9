#pragma once

#include "BkIOReactor.h"
#include "Controller.h"
#include "Entity.h"
#include "Region.h"

#include <gtest/gtest.h>

// An entity that counts the controller events it is told.
class ProbeEntity : public Brask::Entity {
public:
  ProbeEntity(Brask::EntityType* type, int id) : Entity(type, id) {}

  void OnMoveFinished(Brask::Controller* c) override {
    ++finished;
    last = c;
  }
  void OnMoveStopped(Brask::Controller* c) override {
    ++stopped;
    runningWhenStopped = c->IsRunning();
    last = c;
  }
  void OnTimer(Brask::Controller* c) override {
    ++timers;
    last = c;
  }

  int finished = 0;
  int stopped = 0;
  int timers = 0;
  bool runningWhenStopped = false;
  Brask::Controller* last = nullptr;
};

// Tests on the process's one world, set up once for the test program: the game types plus
// "Probe", 10 ticks per second, and a reactor that only runs when a test dispatches it. The
// ticks are the test's own calls of Tick.
class ZoneFixture : public testing::Test {
public:
  static BkIOReactor* Reactor();

protected:
  void TearDown() override;

  // Creates an entity of `type` in the region and puts it into the world.
  Brask::Entity* Spawn(const char* type, const BkVector3& position, float viewRadius = 100.0f);
  ProbeEntity* SpawnProbe(const BkVector3& position, float viewRadius = 100.0f);
  // Removes an entity this test spawned from the world.
  void Destroy(Brask::Entity* entity);
  static void Tick();

private:
  std::vector<int> m_spawned;
};
