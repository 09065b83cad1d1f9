#pragma once

#include "WorldFixture.h"

#include <random>
#include <set>

namespace aoitest {

// What a scenario's operations are mostly made of.
enum class Mix {
  EVERYTHING,  // entries, short steps, steps onto a square's edge and back, long jumps, turns,
               // radius changes, leaves, ticks and trips far out, alike
  JUMPS,       // mostly long jumps, moves by the radius and trips far out
  CROWDS,      // entries at, and jumps onto, a few spots shared by many, so keys tie
  CHURN,       // mostly entries and leaves
};
// The uneven mixes also come to within the tolerance of a square's edge, near the origin.

// A seed, where the region lies (far from the origin a float's step is 2, so radii below it put
// a square's bounds onto its centre's key) and the mix.
struct ScenarioParam {
  unsigned seed;
  float origin;
  Mix mix;
};

// Seeds of every uneven mix, near the origin and far from it.
const ScenarioParam kUnevenScenarios[] = {{5, 0.0f, Mix::JUMPS},  {61, 16777216.0f, Mix::JUMPS},
                                          {8, 0.0f, Mix::CROWDS}, {77, 16777216.0f, Mix::CROWDS},
                                          {13, 0.0f, Mix::CHURN}, {404, -1.0e9f, Mix::CHURN}};

// Drives the world with a seeded random scenario: 150 entries, then 1200 operations.
class ScenarioTest : public WorldTest {
protected:
  void Play(const ScenarioParam& param);
  // After every step.
  virtual void AfterStep(const char* what) = 0;
  // Before every tick.
  virtual void BeforeTick() {}

  // Moves the entity and notes it as moved when it did.
  void Step(const char* what, int id, float x, float z);

  // Entities moved or turned since the last tick.
  std::set<int> m_dirty;

private:
  int Kind();
  void Enter();
  int Pick();
  float Coord();
  int Small();
  float Radius();
  bool Coin();
  void Operate(int kind, int id);

  ScenarioParam m_param{};
  std::mt19937 m_rng;
  int m_nextId = 1;
};

}  // namespace aoitest
