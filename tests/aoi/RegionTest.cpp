/*
 * Runs a Region on a real reactor and checks how ids are handed out and returned, what Finalize
 * tears down, which requests are refused during a crossing report, and how the tick drives the
 * update manager. The fixture registers a stub type whose entities write their callbacks into one
 * log, which tests read to check order. Each test calls Initialize itself. TearDown calls Finalize
 * even where the test already has, so a repeated Finalize must do no harm.
 */
#include "BkIOReactor.h"
#include "Region.h"
#include "StubEntities.h"
#include "UpdateManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace aoitest {
namespace {

using Brask::Region;

class RegionTest : public ::testing::Test {
protected:
  RegionTest() {
    EXPECT_TRUE(reactor.Initialize());
    Brask::RegisterEntityType(new StubType("Stub", &log));
  }
  // Entities deleted here still write to the log, so this has to run while the log and the reactor
  // exist.
  void TearDown() override { region.Finalize(); }

  StubEntity* Create() { return static_cast<StubEntity*>(region.CreateEntity("Stub")); }
  StubEntity* CreateInWorld(float x) {
    StubEntity* e = Create();
    // All stand at z 0 with radius 800, so the distance on x alone decides who sees whom.
    e->EnterWorld(BkVector3(x, 0, 0), BkVector3(), 800);
    return e;
  }

  BkIOReactor reactor;
  std::vector<Event> log;
  Region region;
};

TEST_F(RegionTest, IdsComeFromTheFrontOfThePoolAndTheLastFreedGoesFirst) {
  ASSERT_TRUE(region.Initialize(&reactor, 10, 1, 10000));
  // 1000 ms / 10 ticks per second = 100 ms.
  EXPECT_EQ(region.GetTickInterval(), 100);
  EXPECT_EQ(region.GetFrameCount(), 0u);
  EXPECT_EQ(region.GetTickRate(), 10u);
  EXPECT_EQ(region.GetReactor(), &reactor);
  EXPECT_EQ(Create()->GetId(), 1);
  // An unknown type must not use up an id: the next entity still gets 2.
  EXPECT_EQ(region.CreateEntity("Nobody"), nullptr);
  EXPECT_EQ(CreateInWorld(0)->GetId(), 2);
  EXPECT_EQ(CreateInWorld(10)->GetId(), 3);
  EXPECT_EQ(region.FindEntity(2)->GetId(), 2);
  region.DestroyEntity(2);
  // Freed in the order 2, 3, so they come back as 3, 2, and only then does the pool go on with 4.
  region.DestroyEntity(3);
  EXPECT_EQ(region.FindEntity(2), nullptr);
  const std::size_t free = region.GetFreeIdCount();
  // An id that is not in use must not enter the pool, or it could later be given to two entities.
  region.DestroyEntity(42);
  EXPECT_EQ(region.GetFreeIdCount(), free);
  EXPECT_EQ(Create()->GetId(), 3);
  EXPECT_EQ(Create()->GetId(), 2);
  EXPECT_EQ(Create()->GetId(), 4);
}

TEST_F(RegionTest, ThePoolRunsOutAfterItsLastId) {
  ASSERT_TRUE(region.Initialize(&reactor, 10, 1, 10000));
  for (int i = 1; i <= 10000; ++i) ASSERT_NE(Create(), nullptr);
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(region.GetEntities().size(), 10000u);
  EXPECT_EQ(region.GetEntities().rbegin()->first, 10000);
}

TEST_F(RegionTest, InitializingAgainAfterFinalizeStartsAFreshPool) {
  ASSERT_TRUE(region.Initialize(&reactor, 10, 1, 100));
  // One entity in the world and one merely created, so Finalize meets both states.
  CreateInWorld(0);
  Create();
  region.Finalize();
  // Finalize also dropped the registered types, so creating by name needs a new registration.
  Brask::RegisterEntityType(new StubType("Stub", &log));
  ASSERT_TRUE(region.Initialize(&reactor, 10, 1, 100));
  EXPECT_EQ(region.GetFreeIdCount(), 100u);
  EXPECT_EQ(Create()->GetId(), 1);
}

TEST_F(RegionTest, ALeavingEntityIsNoLongerFound) {
  ASSERT_TRUE(region.Initialize(&reactor, 10, 1, 100));
  StubEntity* e = CreateInWorld(0);
  bool checked = false;
  // Runs inside DestroyEntity: the entity still exists and knows its id, but lookup by that id
  // already fails.
  e->onLeaveWorld = [&](StubEntity* self) {
    EXPECT_EQ(region.FindEntity(self->GetId()), nullptr);
    checked = true;
  };
  region.DestroyEntity(e->GetId());
  EXPECT_TRUE(checked);
}

TEST_F(RegionTest, FinalizeLeavesInIdOrderAndEmptiesTheWorld) {
  ASSERT_TRUE(region.Initialize(&reactor, 10, 1, 100));
  // They stand 3000 apart with radius 800, so none sees another. Destroying 1, 2 and 4 leaves 3
  // and 5 for Finalize.
  for (int i = 0; i < 5; ++i) CreateInWorld(float(i * 3000));
  for (int id : {1, 2, 4}) region.DestroyEntity(id);
  log.clear();
  const std::size_t free = region.GetFreeIdCount();
  region.Finalize();
  std::vector<Event> leaves;
  for (const Event& e : log) {
    if (e.kind == Event::LEAVE_WORLD || e.kind == Event::DESTROYED) leaves.push_back(e);
  }
  // Each entity leaves and is deleted before the next one leaves, rather than all leaving first.
  EXPECT_EQ(leaves, (std::vector<Event>{{Event::LEAVE_WORLD, 3, 0},
                                        {Event::DESTROYED, 3, 0},
                                        {Event::LEAVE_WORLD, 5, 0},
                                        {Event::DESTROYED, 5, 0}}));
  EXPECT_TRUE(region.GetEntities().empty());
  // Finalize does not hand back the ids of 3 and 5; the pool is filled again by the next
  // Initialize.
  EXPECT_EQ(region.GetFreeIdCount(), free);
  EXPECT_EQ(Brask::FindEntityType("Stub"), nullptr);
  // The tick is gone with the timer.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // The sleep outlasts the 100 ms interval, so a timer still armed would be due now and raise the
  // frame count.
  reactor.Dispatch(true);
  EXPECT_EQ(region.GetFrameCount(), 0u);
}

// What the lists cannot take while a walk reports its crossings, asked from an entered-view
// report: release builds refuse it whole, so afterwards the world is as if nothing had been asked
// and Finalize still deletes everything; debug builds stop at it.
TEST_F(RegionTest, AChangeFromACrossingReportIsRefusedWhole) {
  struct Case {
    const char* what;
    std::function<void(Region*, StubEntity* victim, StubEntity* fresh)> change;
  };
  const Case cases[] = {
      {"destroy",
       [](Region* r, StubEntity* victim, StubEntity*) { r->DestroyEntity(victim->GetId()); }},
      {"leave", [](Region*, StubEntity* victim, StubEntity*) { victim->LeaveWorld(); }},
      {"enter",
       [](Region*, StubEntity*, StubEntity* fresh) {
         fresh->EnterWorld(BkVector3(20, 0, 0), BkVector3(), 800);
       }},
      {"move",
       [](Region*, StubEntity* victim, StubEntity*) { victim->SetPosition(BkVector3(10, 0, 0)); }},
      {"radius", [](Region*, StubEntity* victim, StubEntity*) { victim->SetViewRadius(9000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(region.Initialize(&reactor, 10, 1, 100));
    StubEntity* watcher = CreateInWorld(0);
    // Far outside the watcher's radius, so the watcher's first entered-view report is about the
    // newcomer. The ids are watcher 1, victim 2, fresh 3, newcomer 4.
    StubEntity* victim = CreateInWorld(5000);
    StubEntity* fresh = Create();
    bool asked = false;
    watcher->onEnterView = [&](StubEntity*, Brask::Entity*) {
      if (asked) return;
      // Set before the change is asked for, so a report set off by the change itself could not ask
      // again.
      asked = true;
#ifdef NDEBUG
      c.change(&region, victim, fresh);
#else
      // The death test runs the change in a child process, so this process's world stays untouched
      // and the checks below hold in both builds.
      EXPECT_DEATH(c.change(&region, victim, fresh), "crossing report");
#endif
    };
    log.clear();
    StubEntity* newcomer = CreateInWorld(10);
    EXPECT_TRUE(asked);
    // Had "enter", "move" or "radius" gone through, fresh at 20, the victim at 10 or the victim
    // with radius 9000 would also be observing the newcomer.
    EXPECT_EQ(ObserverIds(newcomer), std::set<int>{watcher->GetId()});
    EXPECT_EQ(region.FindEntity(victim->GetId()), victim);
    EXPECT_TRUE(victim->IsInWorld());
    EXPECT_EQ(victim->GetPosition(), BkVector3(5000, 0, 0));
    EXPECT_EQ(victim->GetViewRadius(), 800.0f);
    EXPECT_FALSE(fresh->IsInWorld());
    for (const Event& e : log) {
      EXPECT_FALSE(e.kind == Event::LEAVE_WORLD || e.kind == Event::DESTROYED) << e;
      EXPECT_FALSE(e.kind == Event::ENTER_WORLD && e.self != newcomer->GetId()) << e;
    }
    // The victim's id was not freed: the next one comes from the pool.
    EXPECT_EQ(Create()->GetId(), 5);
    std::string why;
    EXPECT_TRUE(RangeListIsSorted(&why)) << why;
    log.clear();
    region.Finalize();
    int destroyed = 0;
    for (const Event& e : log) destroyed += e.kind == Event::DESTROYED;
    // Watcher, victim, fresh, newcomer and the entity created just above.
    EXPECT_EQ(destroyed, 5);
    Brask::RegisterEntityType(new StubType("Stub", &log));
  }
}

TEST_F(RegionTest, ARateAboveAThousandCannotArmTheTick) {
  // In whole milliseconds 1000 / 2000 is 0, which leaves no interval to arm.
  EXPECT_FALSE(region.Initialize(&reactor, 2000, 1, 10));
  EXPECT_EQ(region.GetTickInterval(), 0);
}

// Stops the loop after a number of ticks; on one tick it destroys an entity.
struct TickProbe final : Brask::Updatable {
  void Update() override {
    ++ticks;
    if (ticks == 3) {
      region->DestroyEntity(victimId);
      // Read straight after the call, to show that the deletion waits while the pass is still
      // running.
      destroyedInTick = *victimDestroyed;
    }
    if (ticks == 25) reactor->Stop(0);
  }
  Region* region;
  BkIOReactor* reactor;
  int ticks = 0;
  int victimId = 0;
  bool* victimDestroyed = nullptr;
  // Starts true, so the test fails if the third tick never comes.
  bool destroyedInTick = true;
};

TEST_F(RegionTest, TheTickRunsTheUpdateManagerAndIsReArmedAfterEachPass) {
  ASSERT_TRUE(region.Initialize(&reactor, 10, 1, 100));
  StubEntity* victim = CreateInWorld(0);
  bool destroyed = false;
  // The flag lives in the test, so it can be read after the entity is gone.
  victim->destroyedFlag = &destroyed;
  TickProbe probe;
  probe.region = &region;
  probe.reactor = &reactor;
  probe.victimId = victim->GetId();
  probe.victimDestroyed = &destroyed;
  Brask::UpdateManager::Instance()->Add(&probe);
  const auto start = std::chrono::steady_clock::now();
  // Blocks until the probe stops the reactor on tick 25.
  ASSERT_TRUE(reactor.Dispatch(false));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  Brask::UpdateManager::Instance()->Remove(&probe);
  EXPECT_EQ(region.GetFrameCount(), 25u);
  // 25 frames at 10 per second.
  EXPECT_FLOAT_EQ(region.GetTime(), 2.5f);
  // The nominal time is 2500 ms. The lower limit leaves slack for timer jitter yet catches ticks
  // fired in a burst, and without an upper limit a slow machine still passes.
  EXPECT_GE(elapsed, std::chrono::milliseconds(2000));
  // Destroyed inside the third tick: deleted when that tick's pass ended.
  EXPECT_FALSE(probe.destroyedInTick);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(region.FindEntity(probe.victimId), nullptr);
}

}  // namespace
}  // namespace aoitest
