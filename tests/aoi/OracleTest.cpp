// Drives the world with seeded random scenarios (see Scenario.h) and after every step compares who
// sees whom with a brute-force computation from the coordinates.
#include "RangeList.h"
#include "Scenario.h"
#include "UpdateManager.h"

#include <algorithm>

namespace aoitest {
namespace {

using Pair = std::pair<int, int>;  // (viewer, seen)

class OracleTest : public ScenarioTest, public ::testing::WithParamInterface<ScenarioParam> {
protected:
  // The strict square, with the same float arithmetic as the bounds' keys.
  static bool Sees(const Brask::Entity* viewer, const Brask::Entity* seen) {
    if (viewer == seen) return false;
    const float r = viewer->GetViewRadius();
    const BkVector3& c = viewer->GetPosition();
    const BkVector3& p = seen->GetPosition();
    return c.x - r < p.x && p.x < c.x + r && c.z - r < p.z && p.z < c.z + r;
  }

  // Sorted, as the map iterates in id order.
  std::vector<Pair> BruteForce() const {
    std::vector<Pair> sees;
    for (auto& viewer : m_entities) {
      for (auto& seen : m_entities) {
        if (Sees(viewer.second, seen.second)) sees.emplace_back(viewer.first, seen.first);
      }
    }
    return sees;
  }

  void Check(const char* step) {
    SCOPED_TRACE(step);
    std::string why;
    ASSERT_TRUE(RangeListIsSorted(&why)) << why;
    const std::vector<Pair> expected = BruteForce();
    std::vector<Pair> actual;
    for (auto& e : m_entities) {
      for (Brask::ViewPoint* viewer : e.second->GetViewPoint()->GetObservers()) {
        actual.emplace_back(viewer->GetEntity()->GetId(), e.first);
      }
    }
    std::sort(actual.begin(), actual.end());
    ASSERT_TRUE(std::adjacent_find(actual.begin(), actual.end()) == actual.end())
        << "an observer is listed twice";
    ASSERT_EQ(actual, expected);

    std::multiset<Pair> entered;
    std::multiset<Pair> left;
    for (const Event& ev : TakeLog()) {
      if (ev.kind == Event::ENTER_VIEW) entered.emplace(ev.self, ev.other);
      if (ev.kind == Event::LEAVE_VIEW) left.emplace(ev.self, ev.other);
      if (ev.kind == Event::MOVED) m_moved.emplace(ev.self, ev.other);
    }
    std::multiset<Pair> wantEntered;
    std::multiset<Pair> wantLeft;
    std::set_difference(expected.begin(), expected.end(), m_sees.begin(), m_sees.end(),
                        std::inserter(wantEntered, wantEntered.end()));
    std::set_difference(m_sees.begin(), m_sees.end(), expected.begin(), expected.end(),
                        std::inserter(wantLeft, wantLeft.end()));
    ASSERT_EQ(entered, wantEntered);
    ASSERT_EQ(left, wantLeft);
    m_sees = expected;
  }

  void AfterStep(const char* what) override {
    Check(what);
    if (std::string(what) == "tick") {
      ASSERT_EQ(m_moved, m_wantMoved);
    }
  }

  // Each entity moved or turned since the last tick is reported to itself and its observers.
  void BeforeTick() override {
    m_wantMoved.clear();
    for (int id : m_dirty) {
      auto it = m_entities.find(id);
      if (it == m_entities.end()) continue;
      m_wantMoved.emplace(id, id);
      for (int viewer : ObserverIds(it->second)) m_wantMoved.emplace(viewer, id);
    }
    m_moved.clear();
  }

  std::vector<Pair> m_sees;
  std::multiset<Pair> m_moved;
  std::multiset<Pair> m_wantMoved;
};

TEST_P(OracleTest, ViewRelationsFollowTheCoordinatesAfterEveryStep) { Play(GetParam()); }

// So far out that a float's step exceeds the whole square: x - r, x and x + r are one key. The
// highest float is also the key of the lists' ends.
TEST_P(OracleTest, FarJumpOutAndBackKeepsTheViewRelations) {
  const float o = GetParam().origin;
  Spawn(1, o + 80.0f, o, 800.0f);
  Spawn(2, o + 60.0f, o + 10.0f, 800.0f);
  Spawn(3, o + 300.0f, o - 200.0f, 120.0f);
  Spawn(4, o - 500.0f, o + 400.0f, 800.0f);
  Spawn(5, o + 900.0f, o, 0.0f);
  Check("enter");
  const float kFar[] = {2.0e10f, -2.0e10f, 1.0e30f, Brask::kRangeListEnd, -Brask::kRangeListEnd};
  for (int id = 1; id <= 5 && !HasFatalFailure(); ++id) {
    for (float far : kFar) {
      Step("far out on x", id, far, o);
      Step("back from x", id, o + 80.0f, o + 25.0f);
      Step("far out on z", id, o + 80.0f, far);
      Step("back from z", id, o + 80.0f, o);
      Step("far out on both", id, far, far);
      Step("back from both", id, o - 40.0f, o + 5.0f);
    }
  }
  // Several out there at once, on one key, then back one by one.
  for (int id = 1; id <= 4; ++id) Step("together far out", id, 2.0e10f, o);
  for (int id = 1; id <= 4; ++id)
    Step("back in turn", id, o + 100.0f * static_cast<float>(id), o + 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OracleTest,
                         ::testing::Values(ScenarioParam{1, 0.0f, Mix::EVERYTHING},
                                           ScenarioParam{7, 0.0f, Mix::EVERYTHING},
                                           ScenarioParam{2024, 0.0f, Mix::EVERYTHING},
                                           ScenarioParam{99, 16777216.0f, Mix::EVERYTHING},
                                           ScenarioParam{93, -1.0e9f, Mix::EVERYTHING}));
INSTANTIATE_TEST_SUITE_P(Uneven, OracleTest, ::testing::ValuesIn(kUnevenScenarios));

}  // namespace
}  // namespace aoitest
