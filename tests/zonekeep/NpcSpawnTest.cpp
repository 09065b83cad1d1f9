/*
 * Checks the numbers drawn for spawning and what a spawn does once the region has run out of ids.
 * The number tests reseed the C generator, so they depend on the order of the std::rand calls. The
 * spawn test fills a region shared by the whole test program and has to empty it again.
 */
#include "NpcSpawn.h"
#include "ZoneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

TEST(RandomFloat, WholePartFirstThenHundredths) {
  std::srand(12345);
  const int whole = std::rand();
  const int hundredths = std::rand();
  std::srand(12345);
  // Draws of 1234 and 5678, for example, would give 234 + 78 / 100.0 = 234.78.
  EXPECT_EQ(Brask::RandomFloat(1000),
            static_cast<float>(whole % 1000 + (hundredths % 100) / 100.0));
}

TEST(RandomFloat, StaysBelowItsBoundInStepsOfOneHundredth) {
  std::srand(7);
  for (int i = 0; i < 1000; ++i) {
    const float v = Brask::RandomFloat(200);
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 200.0f);
    EXPECT_NEAR(v * 100.0, std::round(v * 100.0), 1e-2) << v;
  }
}

class NpcSpawnTest : public ZoneFixture {};

// With every id in use no NPC can be made, and the spawn says so instead of using nothing.
TEST_F(NpcSpawnTest, NothingIsSpawnedWithoutAFreeId) {
  Brask::Region* region = Brask::Region::Instance();
  std::vector<int> taken;
  while (Brask::Entity* e = region->CreateEntity("Probe")) {
    taken.push_back(e->GetId());
  }
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(Brask::SpawnNpc(650.0f), nullptr);
  // These were made directly through the region, so the fixture's TearDown does not know their
  // ids.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    region->DestroyEntity(*it);
  }
  Brask::Entity* npc = Brask::SpawnNpc(650.0f);
  ASSERT_NE(npc, nullptr);
  EXPECT_STREQ(npc->GetType()->GetName(), "NPC");
  region->DestroyEntity(npc->GetId());
}

}  // namespace
