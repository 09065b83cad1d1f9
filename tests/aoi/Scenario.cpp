#include "Scenario.h"

#include "UpdateManager.h"

#include <cmath>
#include <iterator>

namespace aoitest {

namespace {

// Kinds of operation; the first thirteen in the order of their draw in the even mix.
enum Kind {
  ENTER,
  SHORT_STEP,
  SHORT_STEP_TOO,
  ONTO_EDGE,
  ONTO_EDGE_TOO,
  EDGE_ONTO,
  LONG_JUMP,
  BY_RADIUS,
  TURN,
  NEW_RADIUS,
  LEAVE,
  TICK,
  FAR_OUT,
  ONTO_SPOT,
  BESIDE_EDGE,
  KINDS
};

// Weights of the kinds in the uneven mixes.
const double kJumps[KINDS] = {3, 8, 0, 5, 0, 3, 30, 12, 3, 4, 3, 10, 12, 7, 8};
const double kCrowds[KINDS] = {22, 8, 0, 6, 0, 4, 5, 3, 3, 3, 14, 8, 3, 21, 4};
const double kChurn[KINDS] = {34, 8, 0, 3, 0, 2, 8, 2, 2, 2, 30, 7, 2, 0, 3};

// Less than the tolerance: near the origin these are a few floats apart.
const float kBeside[] = {-9e-7f, -4e-7f, -1e-7f, 1e-7f, 4e-7f, 9e-7f};

// The crowds' spots, around the origin: two that see each other, one on the edge of the first
// square of radius 800, one far off.
const float kSpots[][2] = {{0, 0}, {400, 0}, {0, -800}, {3000, 3000}};

}  // namespace

void ScenarioTest::Play(const ScenarioParam& param) {
  m_param = param;
  m_rng.seed(param.seed);
  m_nextId = 1;
  m_dirty.clear();
  for (int i = 0; i < 150; ++i) Enter();
  for (int op = 0; op < 1200 && !HasFatalFailure(); ++op) {
    const int kind = Kind();
    if (m_entities.size() < 2 || kind == ENTER) {
      Enter();
    } else {
      Operate(kind, Pick());
    }
  }
}

int ScenarioTest::Kind() {
  const double* weights = m_param.mix == Mix::JUMPS    ? kJumps
                          : m_param.mix == Mix::CROWDS ? kCrowds
                          : m_param.mix == Mix::CHURN  ? kChurn
                                                       : nullptr;
  if (!weights) return std::uniform_int_distribution<int>(ENTER, FAR_OUT)(m_rng);
  return std::discrete_distribution<int>(weights, weights + KINDS)(m_rng);
}

void ScenarioTest::Enter() {
  if (m_param.mix == Mix::CROWDS) {
    const auto& spot = kSpots[std::uniform_int_distribution<int>(0, 3)(m_rng)];
    Spawn(m_nextId++, m_param.origin + spot[0], m_param.origin + spot[1], Coin() ? 800.0f : 650.0f);
  } else {
    Spawn(m_nextId++, Coord(), Coord(), Radius());
  }
  AfterStep("enter");
}

void ScenarioTest::Step(const char* what, int id, float x, float z) {
  const BkVector3 before = Get(id)->GetPosition();
  MoveTo(id, x, z);
  if (Get(id)->GetPosition() != before) m_dirty.insert(id);
  AfterStep(what);
}

void ScenarioTest::Operate(int kind, int id) {
  const BkVector3 p = Get(id)->GetPosition();
  switch (kind) {
    case SHORT_STEP:
    case SHORT_STEP_TOO:
      Step("short step", id, p.x + static_cast<float>(Small()), p.z + static_cast<float>(Small()));
      break;
    case ONTO_EDGE:
    case ONTO_EDGE_TOO: {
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
      Step("back off the edge", id, q.x + (Coin() ? 1.0f : -1.0f),
           q.z + (Coin() ? 1.0f : -1.0f) * (Coin() ? 1.0f : 0.0f));
      break;
    }
    case EDGE_ONTO: {
      // Another's square edge onto this entity, then one unit further or back.
      Brask::Entity* other = Get(Pick());
      if (other == Get(id)) break;
      const float r = std::abs(other->GetPosition().x - p.x);
      other->SetViewRadius(r);
      AfterStep("edge onto an entity");
      other->SetViewRadius(r + (Coin() ? 1.0f : -1.0f));
      AfterStep("edge off the entity");
      break;
    }
    case LONG_JUMP: Step("long jump", id, Coord(), Coord()); break;
    case BY_RADIUS: {
      const float r = Get(id)->GetViewRadius();
      Step("move by the radius", id, p.x + (Coin() ? r : -r), p.z + (Coin() ? r : 0.0f));
      break;
    }
    case TURN:
      Get(id)->SetDirection(BkVector3(0.0f, float(Small()), 0.0f));
      m_dirty.insert(id);
      AfterStep("turn");
      break;
    case NEW_RADIUS:
      Get(id)->SetViewRadius(Radius());
      AfterStep("new radius");
      break;
    case LEAVE:
      Despawn(id);
      m_dirty.erase(id);
      AfterStep("leave");
      break;
    case TICK:
      BeforeTick();
      m_dirty.clear();
      Brask::UpdateManager::Instance()->UpdateAll();
      AfterStep("tick");
      break;
    case FAR_OUT: {
      // Out to where a float's step exceeds every square, to stay until a long jump or a leave
      // brings it back; several may stand out there on one key at once.
      const float far = Coin() ? 2.0e10f : -1.0e30f;
      Step("far out", id, Coin() ? far : p.x, Coin() ? far : p.z);
      break;
    }
    case BESIDE_EDGE: {
      // Another's square near the origin; this entity comes to within the tolerance of one of its
      // edges while it crosses the square's extent on the other axis, then the square's edge
      // comes to within the tolerance of the entity: the walks report such a node without
      // passing it.
      const int otherId = Pick();
      if (otherId == id) break;
      Brask::Entity* other = Get(otherId);
      Step("to the origin", otherId, m_param.origin + 0.25f * static_cast<float>(Small()),
           m_param.origin + 0.25f * static_cast<float>(Small()));
      const BkVector3 c = other->GetPosition();
      const float r = other->GetViewRadius();
      const float edge = (Coin() ? 1.0f : -1.0f) * r;
      const float across = (Coin() ? 0.5f : 2.0f) * (Coin() ? r : -r);
      const float beside = kBeside[std::uniform_int_distribution<int>(0, 5)(m_rng)];
      if (Coin()) {
        Step("beside an x edge", id, c.x + edge + beside, c.z + across);
      } else {
        Step("beside a z edge", id, c.x + across, c.z + edge + beside);
      }
      other->SetViewRadius(r + kBeside[std::uniform_int_distribution<int>(0, 5)(m_rng)]);
      AfterStep("edge beside the entity");
      break;
    }
    case ONTO_SPOT: {
      const auto& spot = kSpots[std::uniform_int_distribution<int>(0, 3)(m_rng)];
      Step("onto a spot", id, m_param.origin + spot[0], m_param.origin + spot[1]);
      break;
    }
  }
}

int ScenarioTest::Pick() {
  auto it = m_entities.begin();
  std::advance(it, std::uniform_int_distribution<int>(0, int(m_entities.size()) - 1)(m_rng));
  return it->first;
}

float ScenarioTest::Coord() {
  return m_param.origin + float(std::uniform_int_distribution<int>(-1000, 1000)(m_rng));
}

int ScenarioTest::Small() { return std::uniform_int_distribution<int>(-4, 4)(m_rng); }

float ScenarioTest::Radius() {
  static const float kRadii[] = {0.0f, 0.5f, 1.0f, 50.0f, 120.0f, 300.0f, 650.0f, 800.0f, 2500.0f};
  return kRadii[std::uniform_int_distribution<int>(0, 8)(m_rng)];
}

bool ScenarioTest::Coin() { return std::uniform_int_distribution<int>(0, 1)(m_rng) == 1; }

}  // namespace aoitest
