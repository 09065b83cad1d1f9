// Drives the world with a seeded random mix of entries, short steps, steps onto a square's edge
// and back, long jumps, turns, radius changes, leaves and ticks, and after every step compares who
// sees whom with a brute-force computation from the coordinates.
#include "WorldFixture.h"

#include "RangeList.h"
#include "UpdateManager.h"

#include <algorithm>
#include <random>

namespace aoitest {
namespace {

using Pair = std::pair<int, int>;  // (viewer, seen)

// A seed, and where the region lies: far from the origin a float's step is 2, so radii below it
// put a square's bounds onto its centre's key.
struct OracleParam {
  unsigned seed;
  float origin;
};

class OracleTest : public WorldTest, public ::testing::WithParamInterface<OracleParam> {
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

  // Each entity moved or turned since the last tick is reported to itself and its observers.
  void Tick() {
    std::multiset<Pair> want;
    for (int id : m_dirty) {
      auto it = m_entities.find(id);
      if (it == m_entities.end()) continue;
      want.emplace(id, id);
      for (int viewer : ObserverIds(it->second)) want.emplace(viewer, id);
    }
    m_dirty.clear();
    m_moved.clear();
    Brask::UpdateManager::Instance()->UpdateAll();
    Check("tick");
    ASSERT_EQ(m_moved, want);
  }

  int Pick() {
    auto it = m_entities.begin();
    std::advance(it, std::uniform_int_distribution<int>(0, int(m_entities.size()) - 1)(m_rng));
    return it->first;
  }
  float Coord() {
    return GetParam().origin + float(std::uniform_int_distribution<int>(-1000, 1000)(m_rng));
  }
  int Small() { return std::uniform_int_distribution<int>(-4, 4)(m_rng); }
  float Radius() {
    static const float kRadii[] = {0.0f, 0.5f, 1.0f, 50.0f, 120.0f, 300.0f, 650.0f, 800.0f, 2500.0f};
    return kRadii[std::uniform_int_distribution<int>(0, 8)(m_rng)];
  }
  bool Coin() { return std::uniform_int_distribution<int>(0, 1)(m_rng) == 1; }

  void Step(const char* what, int id, float x, float z) {
    const BkVector3 before = Get(id)->GetPosition();
    MoveTo(id, x, z);
    if (Get(id)->GetPosition() != before) m_dirty.insert(id);
    Check(what);
  }

  std::mt19937 m_rng;
  std::vector<Pair> m_sees;
  std::multiset<Pair> m_moved;
  std::set<int> m_dirty;
};

TEST_P(OracleTest, ViewRelationsFollowTheCoordinatesAfterEveryStep) {
  m_rng.seed(GetParam().seed);
  int nextId = 1;
  for (int i = 0; i < 150; ++i) {
    Spawn(nextId++, Coord(), Coord(), Radius());
    Check("enter");
  }
  for (int op = 0; op < 1200 && !HasFatalFailure(); ++op) {
    const int kind = std::uniform_int_distribution<int>(0, 12)(m_rng);
    if (m_entities.size() < 2 || kind == 0) {
      Spawn(nextId++, Coord(), Coord(), Radius());
      Check("enter");
      continue;
    }
    const int id = Pick();
    const BkVector3 p = Get(id)->GetPosition();
    switch (kind) {
      case 1:
      case 2:
        Step("short step", id, p.x + Small(), p.z + Small());
        break;
      case 3:
      case 4: {
        // Onto an edge of another's square (or the other's square onto this one), then back.
        Brask::Entity* other = Get(Pick());
        if (other == Get(id)) break;
        const float r = other->GetViewRadius();
        const BkVector3& c = other->GetPosition();
        if (Coin()) {
          Step("onto an x edge", id, Coin() ? c.x + r : c.x - r, p.z);
        } else {
          Step("onto a z edge", id, p.x, Coin() ? c.z + r : c.z - r);
        }
        const BkVector3 q = Get(id)->GetPosition();
        Step("back off the edge", id, q.x + (Coin() ? 1 : -1), q.z + (Coin() ? 1 : -1) * Coin());
        break;
      }
      case 5: {
        // Another's square edge onto this entity, then one unit further or back.
        Brask::Entity* other = Get(Pick());
        if (other == Get(id)) break;
        const float r = std::abs(other->GetPosition().x - p.x);
        other->SetViewRadius(r);
        Check("edge onto an entity");
        other->SetViewRadius(r + (Coin() ? 1.0f : -1.0f));
        Check("edge off the entity");
        break;
      }
      case 6:
        Step("long jump", id, Coord(), Coord());
        break;
      case 7: {
        const float r = Get(id)->GetViewRadius();
        Step("move by the radius", id, p.x + (Coin() ? r : -r), p.z + (Coin() ? r : 0.0f));
        break;
      }
      case 8:
        Get(id)->SetDirection(BkVector3(0.0f, float(Small()), 0.0f));
        m_dirty.insert(id);
        Check("turn");
        break;
      case 9:
        Get(id)->SetViewRadius(Radius());
        Check("new radius");
        break;
      case 10:
        Despawn(id);
        m_dirty.erase(id);
        Check("leave");
        break;
      case 11:
        Tick();
        break;
      case 12: {
        // Out to where a float's step exceeds every square, to stay until a long jump or a leave
        // brings it back; several may stand out there on one key at once.
        const float far = Coin() ? 2.0e10f : -1.0e30f;
        Step("far out", id, Coin() ? far : p.x, Coin() ? far : p.z);
        break;
      }
    }
  }
}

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
  for (int id = 1; id <= 4; ++id) Step("back in turn", id, o + 100.0f * id, o + 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OracleTest,
                         ::testing::Values(OracleParam{1, 0.0f}, OracleParam{7, 0.0f},
                                           OracleParam{2024, 0.0f}, OracleParam{99, 16777216.0f},
                                           OracleParam{93, -1.0e9f}));

}  // namespace
}  // namespace aoitest
