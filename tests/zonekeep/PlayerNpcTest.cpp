#include "BkPacket.h"
#include "Controller.h"
#include "GameEntityTypes.h"
#include "NPC.h"
#include "Player.h"
#include "ZoneFixture.h"

#include <gtest/gtest.h>

namespace {

const float kPi = 3.14159265f;

using Brask::NPC;
using Brask::Player;

class PlayerNpcTest : public ZoneFixture {
protected:
  NPC* SpawnNpc(const BkVector3& at) { return static_cast<NPC*>(Spawn("NPC", at, 650.0f)); }
  Player* SpawnPlayer(const BkVector3& at) {
    return static_cast<Player*>(Spawn("Player", at, 800.0f));
  }
};

TEST_F(PlayerNpcTest, TypesAreRegisteredUnderTheirNames) {
  Brask::Entity* npc = Spawn("NPC", BkVector3(), 650.0f);
  Brask::Entity* player = Spawn("Player", BkVector3(5000, 0, 0), 800.0f);
  EXPECT_STREQ(npc->GetType()->GetName(), "NPC");
  EXPECT_STREQ(player->GetType()->GetName(), "Player");
  EXPECT_EQ(npc->GetSpeed(), 20.0f);
  EXPECT_EQ(player->GetSpeed(), 0.0f);
}

// The world already holds both types: registering them again keeps the first ones, and the
// rejected copies are not left behind (the sanitizer build checks for the leak).
TEST_F(PlayerNpcTest, RegisteringATypeAgainKeepsTheFirst) {
  Brask::EntityType* player = Brask::FindEntityType("Player");
  Brask::EntityType* npc = Brask::FindEntityType("NPC");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(npc, nullptr);
  Brask::RegisterPlayerType();
  Brask::RegisterNPCType();
  EXPECT_EQ(Brask::FindEntityType("Player"), player);
  EXPECT_EQ(Brask::FindEntityType("NPC"), npc);
}

TEST_F(PlayerNpcTest, PlayerWithoutAConnectionSendsNothing) {
  Player* player = SpawnPlayer(BkVector3());
  const BkPacket packet(30013);
  EXPECT_FALSE(player->SendPacket(&packet));
  // View events reach it without a connection to send on.
  NPC* npc = SpawnNpc(BkVector3(10, 0, 0));
  Tick();
  Destroy(npc);
  EXPECT_EQ(player->GetSession(), nullptr);
}

TEST_F(PlayerNpcTest, NpcChasesAPlayerThatComesIntoViewThenWalksHome) {
  const BkVector3 home(100, 0, 0);
  NPC* npc = SpawnNpc(home);
  EXPECT_EQ(npc->GetHome(), home);
  Player* player = SpawnPlayer(BkVector3(105, 0, 0));
  ASSERT_TRUE(npc->GetChase()->IsRunning());
  EXPECT_EQ(npc->GetChase()->GetTargetId(), player->GetId());
  Tick();
  EXPECT_EQ(npc->GetPosition(), BkVector3(102, 0, 0));
  EXPECT_FLOAT_EQ(npc->GetDirection().y, kPi / 2);
  Tick();
  EXPECT_EQ(npc->GetPosition(), BkVector3(104, 0, 0));
  Tick();  // 1 unit left: lands on the player, turns home
  EXPECT_EQ(npc->GetPosition(), BkVector3(105, 0, 0));
  EXPECT_TRUE(npc->IsReturning());
  EXPECT_FLOAT_EQ(npc->GetDirection().y, -kPi / 2);

  // While returning, a player crossing into view is ignored.
  Player* other = SpawnPlayer(BkVector3(120, 0, 0));
  EXPECT_FALSE(npc->GetChase()->IsRunning());
  for (int i = 0; i < 3; ++i) {
    Tick();
  }
  EXPECT_EQ(npc->GetPosition(), home);
  EXPECT_FALSE(npc->IsReturning());
  EXPECT_FALSE(npc->GetWalkHome()->IsRunning());

  // Home again: the next crossing starts a chase.
  other->SetPosition(BkVector3(2000, 0, 0));
  other->SetPosition(BkVector3(130, 0, 0));
  EXPECT_EQ(npc->GetChase()->GetTargetId(), other->GetId());
}

TEST_F(PlayerNpcTest, NpcIgnoresOtherNpcs) {
  NPC* npc = SpawnNpc(BkVector3(0, 0, 0));
  SpawnNpc(BkVector3(10, 0, 0));
  EXPECT_FALSE(npc->GetChase()->IsRunning());
  EXPECT_FALSE(npc->GetWalkHome()->IsRunning());
}

TEST_F(PlayerNpcTest, NpcGoesHomeWhenTheChasedPlayerLeaves) {
  const BkVector3 home(0, 0, 300);
  NPC* npc = SpawnNpc(home);
  Player* player = SpawnPlayer(BkVector3(0, 0, 320));
  Tick();
  Tick();
  Destroy(player);
  Tick();  // the chase finds its target gone
  EXPECT_TRUE(npc->IsReturning());
  EXPECT_TRUE(npc->GetWalkHome()->IsRunning());
  EXPECT_EQ(npc->GetChase()->GetTargetId(), 0);
  const BkVector3 turnedAt = npc->GetPosition();
  Tick();
  EXPECT_FLOAT_EQ((turnedAt - npc->GetPosition()).Length(), 2.0f);
  EXPECT_LT((npc->GetPosition() - home).Length(), (turnedAt - home).Length());
}

TEST_F(PlayerNpcTest, NpcDestroyedMidChaseLeavesNothingLinked) {
  NPC* chasing = SpawnNpc(BkVector3(0, 0, 0));
  Player* player = SpawnPlayer(BkVector3(50, 0, 0));
  NPC* second = SpawnNpc(BkVector3(100, 0, 1));
  ASSERT_TRUE(chasing->GetChase()->IsRunning());
  Tick();
  Destroy(chasing);
  Destroy(second);
  // The world goes on; the sanitizers see any touch of the freed controllers.
  Tick();
  Tick();
  Destroy(player);
  Tick();
}

}  // namespace
