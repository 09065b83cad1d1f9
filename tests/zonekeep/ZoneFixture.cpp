/*
 * Builds one region for the whole test program and gives tests the helpers to fill, tick and clear
 * it. A global environment initializes the reactor, registers the entity types and starts the
 * region before the tests, and finalizes the region after them. Spawn notes each id in m_spawned,
 * Destroy takes it out again, and TearDown destroys those that are left.
 */
#include "ZoneFixture.h"

#include "GameEntityTypes.h"
#include "UpdateManager.h"

#include <algorithm>
#include <memory>

namespace {

class ProbeType : public Brask::EntityType {
public:
  ProbeType() : EntityType(0, 0, 0, 0) {}
  Brask::Entity* Create(int id) override { return new ProbeEntity(this, id); }
  const char* GetName() override { return "Probe"; }
};

class WorldEnvironment : public testing::Environment {
public:
  void SetUp() override {
    ASSERT_TRUE(ZoneFixture::Reactor()->Initialize());
    Brask::RegisterPlayerType();
    Brask::RegisterNPCType();
    auto probe = std::make_unique<ProbeType>();
    // A failed ASSERT_TRUE returns from SetUp, so the unique_ptr keeps the type until the registry
    // has accepted it.
    ASSERT_TRUE(Brask::RegisterEntityType(probe.get()));
    probe.release();  // the registry's now
    ASSERT_TRUE(Brask::Region::Instance()->Initialize(ZoneFixture::Reactor(), 10, 1, 10000));
  }
  void TearDown() override { Brask::Region::Instance()->Finalize(); }
};

// Runs during static initialization; googletest owns the environment from here on and deletes it
// itself.
const testing::Environment* const g_world = testing::AddGlobalTestEnvironment(new WorldEnvironment);

}  // namespace

BkIOReactor* ZoneFixture::Reactor() {
  static BkIOReactor reactor;
  return &reactor;
}

void ZoneFixture::TearDown() {
  for (int id : m_spawned) {
    Brask::Region::Instance()->DestroyEntity(id);
  }
}

Brask::Entity* ZoneFixture::Spawn(const char* type, const BkVector3& position, float viewRadius) {
  Brask::Entity* entity = Brask::Region::Instance()->CreateEntity(type);
  m_spawned.push_back(entity->GetId());
  entity->EnterWorld(position, BkVector3(), viewRadius);
  return entity;
}

ProbeEntity* ZoneFixture::SpawnProbe(const BkVector3& position, float viewRadius) {
  return static_cast<ProbeEntity*>(Spawn("Probe", position, viewRadius));
}

void ZoneFixture::Destroy(Brask::Entity* entity) {
  const int id = entity->GetId();
  // Forgetting the id keeps TearDown from destroying it a second time.
  m_spawned.erase(std::remove(m_spawned.begin(), m_spawned.end(), id), m_spawned.end());
  Brask::Region::Instance()->DestroyEntity(id);
}

void ZoneFixture::Tick() { Brask::UpdateManager::Instance()->UpdateAll(); }
