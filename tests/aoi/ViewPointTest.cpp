#include "BkPacket.h"
#include "RangeList.h"
#include "UpdateManager.h"
#include "WorldFixture.h"

namespace aoitest {
namespace {

using Brask::UpdateManager;
using Events = std::vector<Event>;

Event Enter(int self, int other) { return {Event::ENTER_VIEW, self, other}; }
Event Leave(int self, int other) { return {Event::LEAVE_VIEW, self, other}; }
Event Moved(int self, int other) { return {Event::MOVED, self, other}; }
Event EnterWorld(int self) { return {Event::ENTER_WORLD, self, 0}; }
Event LeaveWorld(int self) { return {Event::LEAVE_WORLD, self, 0}; }
Event Destroyed(int self) { return {Event::DESTROYED, self, 0}; }

using ViewPointTest = WorldTest;

TEST_F(ViewPointTest, ANewEntityIsOutsideTheWorld) {
  std::unique_ptr<Brask::Entity> e(m_type.Create(7));
  EXPECT_EQ(e->GetId(), 7);
  EXPECT_EQ(e->GetType(), &m_type);
  EXPECT_EQ(e->GetPosition(), BkVector3());
  EXPECT_EQ(e->GetDirection(), BkVector3());
  EXPECT_EQ(e->GetSpeed(), 0.0f);
  EXPECT_FALSE(e->IsInWorld());
  EXPECT_FALSE(e->GetViewPoint()->IsLinked());
  EXPECT_EQ(e->GetViewPoint()->GetNode()->GetNextX(), nullptr);
  EXPECT_EQ(e->GetViewRadius(), 0.0f);
  EXPECT_EQ(e->GetViewPoint()->GetNode()->ToString(), "entity { 7 }");
}

TEST_F(ViewPointTest, EnteringTellsTheWatchersFirstThenTheNewcomerThenTheWorld) {
  Spawn(1, 0, 0, 800);
  EXPECT_EQ(TakeLog(), (Events{EnterWorld(1)}));
  StubEntity* second = Spawn(2, 100, 0, 800);
  EXPECT_EQ(TakeLog(), (Events{Enter(1, 2), Enter(2, 1), EnterWorld(2)}));
  EXPECT_EQ(ObserverIds(Get(1)), std::set<int>{2});
  EXPECT_EQ(ObserverIds(second), std::set<int>{1});
  EXPECT_EQ(second->GetPosition(), BkVector3(100, 0, 0));
  EXPECT_TRUE(second->GetViewPoint()->IsLinked());
}

TEST_F(ViewPointTest, OrderOfReportsOnEntering) {
  // Watchers in the order of the node's walk down X, then Z; the newcomer's view in the order
  // of its square opening: lower X, lower Z, upper X, upper Z.
  Spawn(1, -50, 0, 800);     // sees it; upper X bound at 750
  Spawn(2, 300, 900, 1000);  // sees it; upper X bound at 1300
  Spawn(3, -200, -20, 100);  // does not see it; seen below it on X
  Spawn(4, 20, 30, 50);      // sees it; upper X bound at 70; seen above it on X
  TakeLog();
  Spawn(5, 0, 0, 500);
  EXPECT_EQ(TakeLog(), (Events{Enter(2, 5), Enter(1, 5), Enter(4, 5), Enter(5, 1), Enter(5, 3),
                               Enter(5, 4), EnterWorld(5)}));
}

TEST_F(ViewPointTest, SeeingIsDirectedAndTheEdgeIsOutside) {
  Spawn(1, 0, 0, 800);
  Spawn(2, 700, 0, 650);
  EXPECT_EQ(ObserverIds(Get(2)), std::set<int>{1});
  EXPECT_TRUE(ObserverIds(Get(1)).empty());
  Spawn(3, -800, 0, 10);
  EXPECT_TRUE(ObserverIds(Get(3)).empty());
}

TEST_F(ViewPointTest, LeavingTellsItsOwnViewThenItsWatchersThenIsDeleted) {
  Spawn(1, 0, 0, 800);
  Spawn(2, 100, 0, 800);
  Spawn(3, 500, 0, 10);  // seen by 1 and 2, sees nobody
  TakeLog();
  Despawn(2);
  EXPECT_EQ(TakeLog(),
            (Events{LeaveWorld(2), Leave(2, 1), Leave(2, 3), Leave(1, 2), Destroyed(2)}));
  EXPECT_EQ(ObserverIds(Get(3)), std::set<int>{1});
  EXPECT_TRUE(ObserverIds(Get(1)).empty());
}

TEST_F(ViewPointTest, ALeavingEntitysWatchersAreToldInTheirOrderOfArrival) {
  Spawn(1, 0, 0, 10);
  // Arriving 2, 3, 4; a walk to the tail would pass their squares' upper X bounds as 3, 4, 2.
  Spawn(2, 300, 0, 800);
  Spawn(3, -300, 0, 800);
  StubEntity* last = Spawn(4, 100, 0, 800);
  TakeLog();
  // The reports run under the crossing reports' rule: the world cannot change from them.
  last->onLeaveView = [&](StubEntity*, Brask::Entity*) {
#ifdef NDEBUG
    Get(3)->SetPosition(BkVector3(3000, 0, 0));
    EXPECT_EQ(Get(3)->GetPosition().x, -300.0f);
#else
    EXPECT_DEATH(Get(3)->SetPosition(BkVector3(3000, 0, 0)), "crossing report");
#endif
  };
  Despawn(1);
  last->onLeaveView = nullptr;
  EXPECT_EQ(TakeLog(),
            (Events{LeaveWorld(1), Leave(2, 1), Leave(3, 1), Leave(4, 1), Destroyed(1)}));
  std::string why;
  EXPECT_TRUE(RangeListIsSorted(&why)) << why;
}

TEST_F(ViewPointTest, MovingOutOnOneAxisIsOneLeave) {
  Spawn(1, 0, 0, 800);
  Spawn(2, 100, 100, 10);
  TakeLog();
  MoveTo(2, 900, 100);
  EXPECT_EQ(TakeLog(), (Events{Leave(1, 2)}));
  MoveTo(2, 100, 100);
  EXPECT_EQ(TakeLog(), (Events{Enter(1, 2)}));
}

TEST_F(ViewPointTest, MovesBelowAHundredthChangeNothing) {
  StubEntity* e = Spawn(1, 0, 0, 800);
  UpdateManager::Instance()->UpdateAll();
  e->SetPosition(BkVector3(0.005f, 0.0f, 0.008f));
  EXPECT_EQ(e->GetPosition(), BkVector3());
  EXPECT_FALSE(e->GetViewPoint()->IsDirty());
  e->SetPosition(BkVector3(0.0f, 0.011f, 0.0f));
  EXPECT_EQ(e->GetPosition(), BkVector3(0.0f, 0.011f, 0.0f));
  EXPECT_TRUE(e->GetViewPoint()->IsDirty());
}

TEST_F(ViewPointTest, EachTickReportsAMoveOnceToTheMoverAndEveryWatcher) {
  StubEntity* mover = Spawn(1, 0, 0, 10);
  for (int id = 2; id <= 4; ++id) Spawn(id, float(id * 10), 0, 800);
  Spawn(5, 1000, 1000, 10);
  UpdateManager::Instance()->UpdateAll();
  TakeLog();
  UpdateManager::Instance()->UpdateAll();
  EXPECT_EQ(TakeLog(), Events{});
  mover->SetPosition(BkVector3(1, 0, 0));
  mover->SetPosition(BkVector3(2, 0, 0));
  UpdateManager::Instance()->UpdateAll();
  EXPECT_EQ(TakeLog(), (Events{Moved(1, 1), Moved(2, 1), Moved(3, 1), Moved(4, 1)}));
  // A turn marks the entity even when the direction does not change.
  mover->SetDirection(mover->GetDirection());
  UpdateManager::Instance()->UpdateAll();
  EXPECT_EQ(TakeLog().size(), 4u);
}

TEST_F(ViewPointTest, AnEntityDestroyedDuringATickGoesAtTheEndOfIt) {
  Spawn(1, 0, 0, 800);
  StubEntity* victim = Spawn(2, 50, 0, 800);
  Get(1)->SetDirection(BkVector3(0, 1, 0));
  victim->SetDirection(BkVector3(0, 1, 0));
  bool destroyed = false;
  victim->destroyedFlag = &destroyed;
  // 1's watcher (2) is made to leave the world while 1 reports its turn.
  Get(1)->onEntityMoved = [&](StubEntity* self, Brask::Entity* other) {
    if (self->GetId() != 1 || other->GetId() != 1 || !m_entities.count(2)) return;
    m_entities.erase(2);
    victim->LeaveWorld();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(victim->GetPosition().x, Brask::kRangeListEnd);
    EXPECT_EQ(victim->GetPosition().z, Brask::kRangeListEnd);
  };
  TakeLog();
  UpdateManager::Instance()->UpdateAll();
  EXPECT_TRUE(destroyed);
  // 2 was newest, so it reported its own turn first; once it left, 1's report skipped it.
  EXPECT_EQ(TakeLog(), (Events{Moved(2, 2), Moved(1, 2), Moved(1, 1), LeaveWorld(2), Leave(2, 1),
                               Leave(1, 2), Destroyed(2)}));
}

TEST_F(ViewPointTest, LongMovesAndRadiusChangesLeaveExactlyTheNewRelations) {
  Spawn(1, 0, 0, 800);
  Spawn(2, 300, 0, 800);
  Spawn(3, 5000, 5000, 800);
  TakeLog();
  MoveTo(1, 5100, 4900);  // across the region in one move
  EXPECT_EQ(ObserverIds(Get(1)), std::set<int>{3});
  EXPECT_EQ(ObserverIds(Get(3)), std::set<int>{1});
  EXPECT_TRUE(ObserverIds(Get(2)).empty());
  MoveTo(1, 5900, 4900);  // exactly the radius: 3 is on the edge of 1's square and beyond it
  EXPECT_TRUE(ObserverIds(Get(3)).empty());
  EXPECT_TRUE(ObserverIds(Get(1)).empty());
  Get(1)->SetViewRadius(2000);
  EXPECT_EQ(ObserverIds(Get(3)), std::set<int>{1});
  Get(1)->SetViewRadius(0);
  EXPECT_TRUE(ObserverIds(Get(3)).empty());
  EXPECT_EQ(Get(1)->GetViewRadius(), 0.0f);
  std::string why;
  EXPECT_TRUE(RangeListIsSorted(&why)) << why;
}

TEST_F(ViewPointTest, AJumpRightAfterAnEntryKnowsTheNewcomersSquare) {
  // The newcomer's entry collects the cells around it before its square opens; a jump that
  // reuses that collection must see the square.
  Spawn(1, 5000, 5000, 800);  // far away, for the largest range
  Spawn(2, 450, 500, 10);
  Spawn(3, 500, 500, 100);
  EXPECT_EQ(ObserverIds(Get(2)), std::set<int>{3});
  Brask::RangeList::Instance()->SetJumpDistance(0.0);
  MoveTo(2, 650, 500);
  Brask::RangeList::Instance()->SetJumpDistance(Brask::RangeList::kDefaultJumpDistance);
  EXPECT_TRUE(ObserverIds(Get(2)).empty());
}

TEST_F(ViewPointTest, VisitInRangeFindsOthersWithinTheRadiusInThreeDimensions) {
  struct Collect final : Brask::ViewPointVisitor {
    void Visit(Brask::ViewPoint* vp) override { ids.insert(vp->GetEntity()->GetId()); }
    std::set<int> ids;
  } found;
  Spawn(1, 0, 0, 10);
  Spawn(2, 30, 40, 10);  // distance 50
  Spawn(3, 51, 0, 10);
  Get(3)->SetPosition(BkVector3(49, 20, 0));  // 49 on x, but 52.9 in three dimensions
  Get(1)->VisitInRange(50, &found);
  EXPECT_EQ(found.ids, std::set<int>{2});
}

TEST_F(ViewPointTest, ChangingTheWorldFromACrossingReportIsRefused) {
  StubEntity* watcher = Spawn(1, 0, 0, 800);
  watcher->onEnterView = [&](StubEntity*, Brask::Entity* other) {
#ifdef NDEBUG
    other->SetPosition(BkVector3(3000, 0, 0));
    EXPECT_EQ(other->GetPosition().x, 10.0f);
#else
    EXPECT_DEATH(other->SetPosition(BkVector3(3000, 0, 0)), "crossing report");
#endif
  };
  Spawn(2, 10, 0, 800);
  std::string why;
  EXPECT_TRUE(RangeListIsSorted(&why)) << why;
}

TEST_F(ViewPointTest, AStateBlockRoundTripsThroughAPacketWithoutMovingTheEntity) {
  StubEntity* e = Spawn(1, 1, 0, 800);
  e->SetDirection(BkVector3(0.5f, 1.5f, 2.5f));
  BkPacket packet;
  e->WriteToPacket(&packet);
  std::unique_ptr<Brask::Entity> copy(m_type.Create(2));
  EXPECT_EQ(copy->ReadFromPacket(&packet), 15);
  EXPECT_EQ(copy->GetPosition(), BkVector3(1, 0, 0));
  EXPECT_EQ(copy->GetDirection(), BkVector3(0.5f, 1.5f, 2.5f));
  EXPECT_FALSE(copy->IsInWorld());
}

TEST(EntityBase, EventOperationsDoNothing) {
  Brask::Entity e(nullptr, 3);
  Brask::Entity other(nullptr, 4);
  e.OnMoveFinished(nullptr);
  e.OnMoveStopped(nullptr);
  e.OnTimer(nullptr);
  e.OnEnterView(&other);
  e.OnLeaveView(&other);
  e.OnEntityMoved(&other);
  e.OnEnterWorld();
  e.OnLeaveWorld();
  EXPECT_EQ(e.GetPosition(), BkVector3());
  EXPECT_EQ(e.GetDirection(), BkVector3());
  EXPECT_FALSE(e.IsInWorld());
  EXPECT_TRUE(e.GetViewPoint()->GetObservers().empty());
}

TEST(EntityTypeRegistry, FirstOfANameStaysAndDestroyEmptiesIt) {
  std::vector<Event> log;
  auto* first = new StubType("NPC", &log);
  StubType second("NPC", &log);
  EXPECT_TRUE(Brask::RegisterEntityType(first));
  EXPECT_FALSE(Brask::RegisterEntityType(&second));
  EXPECT_EQ(Brask::FindEntityType("NPC"), first);
  EXPECT_EQ(Brask::FindEntityType("Player"), nullptr);
  Brask::DestroyEntityTypes();
  EXPECT_EQ(Brask::FindEntityType("NPC"), nullptr);
}

}  // namespace
}  // namespace aoitest
