/*
 * Drives the point, chase and timer controllers on probe entities, and checks the angles LookAt
 * gives. A test attaches a controller to its owner, sets a target or interval and starts it; Tick
 * then moves the owner, while the timer runs off the reactor. The probe counts the finished,
 * stopped and timer calls and keeps the controller that made the last one, so the tests can tell
 * which notice came and how often.
 */
#include "Controller.h"
#include "UpdateManager.h"
#include "ZoneFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

const float kPi = 3.14159265f;

using Brask::LookAt;
using Brask::MoveToEntityController;
using Brask::MoveToPointController;

// Adds the common setup for point walks. The controller belongs to the test and the probe comes
// from the fixture.
class ControllerTest : public ZoneFixture {
protected:
  // A walker at the origin with a point controller set on `target` at speed 20.
  ProbeEntity* StartWalk(MoveToPointController* walk, const BkVector3& target, bool face = false) {
    ProbeEntity* owner = SpawnProbe(BkVector3());
    walk->Attach(owner);
    walk->MoveTo(target, 20.0f, face);
    walk->Start();
    return owner;
  }
};

TEST_F(ControllerTest, SpeedTwentyStepsTwoUnitsPerTickAndLandsOnTheTarget) {
  MoveToPointController walk;
  ProbeEntity* owner = StartWalk(&walk, BkVector3(5, 0, 0));
  // Speed is per second and a tick is a tenth of one: 20 * 0.1 = 2.
  EXPECT_FLOAT_EQ(walk.GetStep(), 2.0f);
  EXPECT_TRUE(walk.IsRunning());
  Tick();
  EXPECT_EQ(owner->GetPosition(), BkVector3(2, 0, 0));
  Tick();
  EXPECT_EQ(owner->GetPosition(), BkVector3(4, 0, 0));
  EXPECT_EQ(owner->finished, 0);
  // One unit is left, less than a step, so the owner is put on the target instead of overshooting
  // to 6.
  Tick();
  EXPECT_EQ(owner->GetPosition(), BkVector3(5, 0, 0));
  EXPECT_EQ(owner->finished, 1);
  EXPECT_EQ(owner->last, &walk);
  EXPECT_FALSE(walk.IsRunning());
  // A further tick must not report the arrival again, and arriving does not count as being
  // stopped.
  Tick();
  EXPECT_EQ(owner->finished, 1);
  EXPECT_EQ(owner->stopped, 0);
}

TEST_F(ControllerTest, ExactlyOneStepAwayArrivesOnTheFollowingTick) {
  MoveToPointController walk;
  ProbeEntity* owner = StartWalk(&walk, BkVector3(0, 0, 2));
  Tick();
  // A distance equal to the step is still an ordinary step. The owner already stands on the
  // target, but the arrival is noticed only on the next tick, when the distance is 0.
  EXPECT_EQ(owner->GetPosition(), BkVector3(0, 0, 2));
  EXPECT_EQ(owner->finished, 0);
  Tick();
  EXPECT_EQ(owner->finished, 1);
}

TEST_F(ControllerTest, StopTellsTheOwnerOnlyWhenRunning) {
  MoveToPointController walk;
  ProbeEntity* owner = StartWalk(&walk, BkVector3(50, 0, 0));
  walk.Stop();
  EXPECT_EQ(owner->stopped, 1);
  // The owner is told while the controller still counts as running; IsRunning turns false by the
  // time Stop returns.
  EXPECT_TRUE(owner->runningWhenStopped);
  EXPECT_FALSE(walk.IsRunning());
  walk.Stop();
  EXPECT_EQ(owner->stopped, 1);
  Tick();
  EXPECT_EQ(owner->GetPosition(), BkVector3()) << "a stopped controller moved its owner";
}

TEST_F(ControllerTest, RestartOutsideATickStopsFirstAndKeepsRunning) {
  MoveToPointController walk;
  ProbeEntity* owner = StartWalk(&walk, BkVector3(50, 0, 0));
  // Starting a running controller stops it first, hence the one notice, but target and speed
  // survive and the next tick walks on.
  walk.Start();
  EXPECT_EQ(owner->stopped, 1);
  EXPECT_TRUE(walk.IsRunning());
  Tick();
  EXPECT_EQ(owner->GetPosition(), BkVector3(2, 0, 0));
}

TEST_F(ControllerTest, PointWalkFacesItsTargetOnceAtTheStart) {
  MoveToPointController walk;
  ProbeEntity* owner = StartWalk(&walk, BkVector3(10, 0, 10), true);
  // The target lies midway between +x and +z, which makes the yaw 45 degrees.
  EXPECT_FLOAT_EQ(owner->GetDirection().y, kPi / 4);
  // Clears the direction, so that a tick that faced the target again would show.
  owner->SetDirection(BkVector3());
  Tick();
  EXPECT_EQ(owner->GetDirection(), BkVector3());
}

TEST_F(ControllerTest, ChaseFollowsItsTargetFacingItAndStopsWhenItIsGone) {
  MoveToEntityController chase;
  ProbeEntity* owner = SpawnProbe(BkVector3());
  ProbeEntity* target = SpawnProbe(BkVector3(0, 0, 30));
  chase.Attach(owner);
  // The chase is given an id rather than a pointer, so it can find the target missing once it is
  // destroyed.
  chase.MoveTo(target->GetId(), 20.0f, true);
  EXPECT_EQ(chase.GetTargetId(), target->GetId());
  chase.Start();
  Tick();
  EXPECT_EQ(owner->GetPosition(), BkVector3(0, 0, 2));
  // Moves the target level with the owner's z of 2, so the next step goes purely along +x with a
  // yaw of 90 degrees.
  target->SetPosition(BkVector3(30, 0, 2));
  Tick();
  EXPECT_EQ(owner->GetPosition(), BkVector3(2, 0, 2));
  EXPECT_FLOAT_EQ(owner->GetDirection().y, kPi / 2);

  Destroy(target);
  // The loss is noticed on the next tick: the chase reports stopped, not finished, forgets the id
  // and leaves the owner where it is.
  Tick();
  EXPECT_EQ(owner->stopped, 1);
  EXPECT_EQ(owner->last, &chase);
  EXPECT_EQ(chase.GetTargetId(), 0);
  EXPECT_FALSE(chase.IsRunning());
  EXPECT_EQ(owner->GetPosition(), BkVector3(2, 0, 2));
}

TEST_F(ControllerTest, DestroyingALinkedControllerUnlinksIt) {
  // Both a running controller and one that arrived stay linked in the update manager; the
  // ticks after their destruction must not reach them (the sanitizers see any such access).
  auto* running = new MoveToPointController;
  // Both are on the heap so that the test can destroy them while they are still linked.
  auto* arrived = new MoveToPointController;
  ProbeEntity* owner = StartWalk(running, BkVector3(100, 0, 0));
  arrived->Attach(owner);
  // The target is the owner's own position, so this walk arrives on the first tick.
  arrived->MoveTo(owner->GetPosition(), 20.0f, false);
  arrived->Start();
  Tick();
  ASSERT_EQ(owner->finished, 1);
  delete running;
  delete arrived;
  const BkVector3 before = owner->GetPosition();
  Tick();
  Tick();
  EXPECT_EQ(owner->GetPosition(), before);
  // Destroying a running controller does not send its owner a stop notice.
  EXPECT_EQ(owner->stopped, 0);
}

TEST_F(ControllerTest, TimerCallsItsOwnerBackAfterTheInterval) {
  ProbeEntity* owner = SpawnProbe(BkVector3());
  Brask::TimerController timer;
  timer.Attach(owner);
  // Every 5 milliseconds, repeating: a single Start has to yield the three calls awaited below.
  timer.SetInterval(timeval{0, 5000}, true);
  timer.Start();
  // A started timer does not count as running, unlike a started walk.
  EXPECT_FALSE(timer.IsRunning());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Ends as soon as three calls have come; the 10-second deadline keeps a silent timer from
  // hanging the test.
  while (owner->timers < 3 && std::chrono::steady_clock::now() < end) {
    Reactor()->Dispatch(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(owner->timers, 3);
  EXPECT_EQ(owner->last, &timer);
  timer.Stop();
  const int fired = owner->timers;
  // Four intervals long, so a timer that was still armed would fire in the dispatch that follows.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Reactor()->Dispatch(true);
  EXPECT_EQ(owner->timers, fired);
}

struct LookAtCase {
  const char* name;
  BkVector3 from;
  BkVector3 to;
  BkVector3 expected;
};

// googletest finds this by argument-dependent lookup and prints the case's name on failure instead
// of its raw bytes.
void PrintTo(const LookAtCase& c, std::ostream* os) { *os << c.name; }

class LookAtTest : public testing::TestWithParam<LookAtCase> {};

TEST_P(LookAtTest, GivesPitchAndYaw) {
  const BkVector3 d = LookAt(GetParam().from, GetParam().to);
  // Pitch comes back in x and yaw in y; z is always expected to be 0.
  EXPECT_FLOAT_EQ(d.x, GetParam().expected.x);
  EXPECT_FLOAT_EQ(d.y, GetParam().expected.y);
  EXPECT_EQ(d.z, 0.0f);
}

const float kQuarter = kPi / 4;

// Looking up gives a negative pitch and looking down a positive one. "BarelyAbove" expects a flat
// 0, since a pitch of about 1e-7 would fail EXPECT_FLOAT_EQ. "Itself" has no direction and must
// give zeros, and "Behind" must give plus pi, not minus.
INSTANTIATE_TEST_SUITE_P(
    Controller, LookAtTest,
    testing::Values(LookAtCase{"Diagonal", {0, 0, 0}, {1, 0, 1}, {0, kQuarter, 0}},
                    LookAtCase{"Above", {0, 0, 0}, {0, 1, 1}, {-kQuarter, 0, 0}},
                    LookAtCase{"Below", {0, 0, 0}, {0, -1, 1}, {kQuarter, 0, 0}},
                    LookAtCase{"BarelyAbove", {0, 0, 0}, {0, 1e-7f, 1}, {0, 0, 0}},
                    LookAtCase{"Itself", {3, 4, 5}, {3, 4, 5}, {0, 0, 0}},
                    LookAtCase{"Behind", {1, 0, 1}, {1, 0, 0}, {0, kPi, 0}}),
    [](const testing::TestParamInfo<LookAtCase>& tested) { return tested.param.name; });

}  // namespace
