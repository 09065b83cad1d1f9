/*
 * Runs an update manager through passes and checks, in one text log, the order in which objects
 * were updated, told of their removal and destroyed. Each probe writes to the log before it calls
 * its hook, and the hooks call back into the manager in the middle of a pass or a removal. Apart
 * from the singleton check, the tests use a manager of their own, so nothing they link reaches the
 * process's instance.
 */
#include "UpdateManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Brask::UpdateManager;

// Logs its updates and removal; hooks let a test act from inside a pass or a removal.
struct Probe final : Brask::Updatable {
  // The sink is borrowed and must outlive the probe, because the destructor still writes to it.
  Probe(std::string probeName, std::vector<std::string>* sink)
      : name(std::move(probeName)), log(sink) {}
  // This body runs before the base class destructor, so "~name" is logged while the probe may
  // still be linked.
  ~Probe() { log->push_back("~" + name); }
  void Update() override {
    log->push_back(name);
    if (onUpdate) onUpdate();
  }
  void OnRemoved() override {
    log->push_back("removed " + name);
    if (onRemoved) onRemoved();
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> onUpdate;
  std::function<void()> onRemoved;
};

class UpdateManagerTest : public ::testing::Test {
protected:
  // The swap empties the log, so each expectation covers only what happened since the last call.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  std::vector<std::string> log;
  UpdateManager manager;
};

using Log = std::vector<std::string>;

TEST(SingletonTest, InstanceIsOneObjectThatExistsBeforeTheTestsRun) {
  UpdateManager* first = UpdateManager::Instance();
  EXPECT_EQ(first, UpdateManager::Instance());
  EXPECT_FALSE(first->IsUpdating());
}

TEST_F(UpdateManagerTest, EmptyPassDoesNothing) {
  manager.UpdateAll();
  EXPECT_FALSE(manager.IsUpdating());
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(UpdateManagerTest, NewestIsUpdatedFirstAndASecondAddChangesNothing) {
  Probe a("a", &log), b("b", &log), c("c", &log);
  manager.Add(&a);
  manager.Add(&b);
  manager.Add(&c);
  // Adding b again must neither link it twice nor bring it to the front: the pass stays c, b, a.
  manager.Add(&b);
  EXPECT_EQ(manager.GetCount(), 3);
  manager.UpdateAll();
  EXPECT_EQ(TakeLog(), (Log{"c", "b", "a"}));
  manager.Remove(&a);
  manager.Remove(&b);
  manager.Remove(&c);
  EXPECT_EQ(TakeLog(), (Log{"removed a", "removed b", "removed c"}));
}

// The queued additions are applied in the order they were made, each going to the front: x, then
// y, gives y, x, host. Adding x twice and the linked host again leaves the count at 3.
TEST_F(UpdateManagerTest, AdditionsDuringAPassStartWithTheNextPassNewestFirst) {
  Probe host("host", &log), x("x", &log), y("y", &log);
  manager.Add(&host);
  host.onUpdate = [&] {
    manager.Add(&x);
    manager.Add(&y);
    manager.Add(&x);
    manager.Add(&host);
  };
  manager.UpdateAll();
  EXPECT_EQ(TakeLog(), (Log{"host"}));
  EXPECT_EQ(manager.GetCount(), 3);
  host.onUpdate = nullptr;
  manager.UpdateAll();
  EXPECT_EQ(TakeLog(), (Log{"y", "x", "host"}));
  for (Probe* p : {&host, &x, &y}) manager.Remove(p);
}

TEST_F(UpdateManagerTest, RemovalDuringAPassWaitsForItsEnd) {
  Probe a("a", &log), b("b", &log);
  manager.Add(&a);
  manager.Add(&b);
  // b runs first and removes a, whose turn has not come yet.
  b.onUpdate = [&] {
    manager.Remove(&a);
    manager.Remove(&a);
  };
  // The hook runs once although the removal was asked for twice. By then a is unlinked, only b is
  // counted and the pass is over.
  a.onRemoved = [&] {
    EXPECT_FALSE(a.IsLinked());
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_FALSE(manager.IsUpdating());
  };
  manager.UpdateAll();
  EXPECT_EQ(TakeLog(), (Log{"b", "a", "removed a"}));
  manager.Remove(&b);
}

// A removal asked for during a pass is not cancelled by a later Add() of the same object.
TEST_F(UpdateManagerTest, RemoveThenAddInOnePassLeavesItUnlinked) {
  Probe a("a", &log);
  manager.Add(&a);
  a.onUpdate = [&] {
    manager.Remove(&a);
    manager.Add(&a);
  };
  manager.UpdateAll();
  EXPECT_EQ(TakeLog(), (Log{"a", "removed a"}));
  EXPECT_FALSE(a.IsLinked());
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(UpdateManagerTest, AddThenRemoveInOnePassTellsOnRemovedWithoutLinking) {
  Probe host("host", &log), a("a", &log);
  manager.Add(&host);
  host.onUpdate = [&] {
    manager.Add(&a);
    manager.Remove(&a);
  };
  manager.UpdateAll();
  EXPECT_EQ(TakeLog(), (Log{"host", "removed a"}));
  EXPECT_FALSE(a.IsLinked());
  EXPECT_EQ(manager.GetCount(), 1);
  manager.Remove(&host);
}

// An object whose addition is still queued is removed either later in the same pass or from an
// OnRemoved() while the queue is applied: both ways it is never linked, told OnRemoved() once and,
// as a view point would, deletes itself there.
TEST_F(UpdateManagerTest, RemovingAQueuedAdditionTellsOnRemovedInsideAndAfterThePass) {
  for (bool whileApplying : {false, true}) {
    SCOPED_TRACE(whileApplying ? "while the queue is applied" : "inside the pass");
    TakeLog();
    Probe host("host", &log), leaving("leaving", &log);
    // On the heap because its own OnRemoved() hook deletes it.
    auto* added = new Probe("added", &log);
    added->onRemoved = [added] { delete added; };
    // Added before host, so that host runs first and can queue the changes before leaving has its
    // turn.
    manager.Add(&leaving);
    manager.Add(&host);
    host.onUpdate = [&] {
      manager.Add(added);
      if (whileApplying) {
        manager.Remove(&leaving);
      } else {
        manager.Remove(added);
      }
    };
    leaving.onRemoved = [&] { manager.Remove(added); };
    manager.UpdateAll();
    const Log expected = whileApplying
                             ? Log{"host", "leaving", "removed leaving", "removed added", "~added"}
                             : Log{"host", "leaving", "removed added", "~added"};
    EXPECT_EQ(TakeLog(), expected);
    // With the flag set only host stays linked; otherwise leaving is still there too, making 2.
    EXPECT_EQ(manager.GetCount(), whileApplying ? 1 : 2);
    // By now added is deleted, so this hook must not run again and pass its pointer to the
    // manager.
    leaving.onRemoved = nullptr;
    manager.Remove(&host);
    if (!whileApplying) manager.Remove(&leaving);
  }
}

TEST_F(UpdateManagerTest, OnRemovedMayDestroyTheObject) {
  auto* a = new Probe("a", &log);
  a->onRemoved = [a] { delete a; };
  manager.Add(a);
  // The manager must not touch the object after OnRemoved() returns, since the hook has freed it.
  manager.Remove(a);
  EXPECT_EQ(TakeLog(), (Log{"removed a", "~a"}));
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(UpdateManagerTest, OnRemovedAfterAPassActsAtOnce) {
  Probe a("a", &log), b("b", &log);
  manager.Add(&a);
  a.onUpdate = [&] { manager.Remove(&a); };
  // The pass has ended when this hook runs, so b is linked at once and not queued for later.
  a.onRemoved = [&] { manager.Add(&b); };
  manager.UpdateAll();
  EXPECT_TRUE(b.IsLinked());
  EXPECT_EQ(manager.GetCount(), 1);
  manager.Remove(&b);
}

TEST_F(UpdateManagerTest, DestroyingALinkedObjectUnlinksIt) {
  Probe a("a", &log), c("c", &log);
  manager.Add(&a);
  {
    Probe b("b", &log);
    manager.Add(&b);
    manager.Add(&c);
  }
  EXPECT_EQ(manager.GetCount(), 2);
  manager.UpdateAll();
  // b stood between c and a, so the walk must now go from c straight to a. There is no "removed
  // b": destruction unlinks without calling OnRemoved().
  EXPECT_EQ(TakeLog(), (Log{"~b", "c", "a"}));
  manager.Remove(&a);
  manager.Remove(&c);
}

TEST_F(UpdateManagerTest, DestroyingObjectsDuringAPassIsSafe) {
  Probe a("a", &log);
  auto* b = new Probe("b", &log);
  auto* c = new Probe("c", &log);
  auto* queued = new Probe("queued", &log);
  manager.Add(&a);
  manager.Add(b);
  manager.Add(c);
  // c runs first: queues an addition and a removal, then destroys b (the next one) and itself.
  c->onUpdate = [&] {
    manager.Add(queued);
    manager.Remove(&a);
    // Destroying a queued object must also withdraw its addition, or the end of the pass would
    // link freed memory.
    delete queued;
    delete b;
    delete c;
  };
  manager.UpdateAll();
  // With b and c gone the pass still reaches a, whose removal waits until the end.
  EXPECT_EQ(TakeLog(), (Log{"c", "~queued", "~b", "~c", "a", "removed a"}));
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(UpdateManagerTest, AnObjectOutlivingItsManagerIsLeftAlone) {
  Probe a("a", &log);
  {
    UpdateManager local;
    local.Add(&a);
  }
  // The manager clears this pointer as it goes, so a holds no address of a dead manager when it is
  // destroyed later.
  EXPECT_EQ(a.m_manager, nullptr);
}

}  // namespace
