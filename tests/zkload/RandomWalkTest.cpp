/*
 * Checks the walk that load clients follow: the same seed repeats it exactly, steps keep their
 * length and stay in the region, the heading agrees with the movement, and edges turn the walker
 * round. The seeds are fixed, so even the checks on random behaviour give the same result on each
 * run.
 */
#include "RandomWalk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kPi = 3.14159265f;

}  // namespace

TEST(RandomWalkTest, SameSeedSamePathOtherSeedOtherPath) {
  const WalkRegion region = WalkRegion::Centred(20000, 20000);
  RandomWalk a(region, 7), b(region, 7), c(region, ClientSeed(7, 1));
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    a.Step();
    b.Step();
    c.Step();
    // Exact comparison of floats is meant here: equal seeds must go through the same arithmetic.
    ASSERT_EQ(a.X(), b.X());
    ASSERT_EQ(a.Z(), b.Z());
    ASSERT_EQ(a.Yaw(), b.Yaw());
    differs = differs || a.X() != c.X();
  }
  EXPECT_TRUE(differs);
  // Both the run's seed and the client's number must change the derived seed.
  EXPECT_NE(ClientSeed(7, 1), ClientSeed(7, 2));
  EXPECT_NE(ClientSeed(7, 1), ClientSeed(8, 1));
}

TEST(RandomWalkTest, StepsOfTwoToFiveUnitsStayInTheRegion) {
  struct Case {
    float width, depth;
  } cases[] = {{20000, 20000}, {500, 500}, {40, 10}};
  for (const Case& c : cases) {
    const WalkRegion region = WalkRegion::Centred(c.width, c.depth);
    for (unsigned seed = 0; seed < 20; ++seed) {
      RandomWalk walk(region, ClientSeed(3, seed));
      ASSERT_TRUE(region.Contains(walk.X(), walk.Z()));
      for (int i = 0; i < 2000; ++i) {
        const float x = walk.X(), z = walk.Z();
        walk.Step();
        ASSERT_TRUE(region.Contains(walk.X(), walk.Z())) << c.width << " " << seed << " " << i;
        const double length = std::hypot(walk.X() - x, walk.Z() - z);
        // Coordinates reach 10000, where neighbouring floats are about 0.001 apart; the margin
        // covers that rounding.
        ASSERT_GE(length, RandomWalk::kMinStep - 1e-3) << c.width << " " << i;
        ASSERT_LE(length, RandomWalk::kMaxStep + 1e-3) << c.width << " " << i;
        ASSERT_GE(walk.Yaw(), -kPi - 1e-5f);
        ASSERT_LE(walk.Yaw(), kPi + 1e-5f);
      }
    }
  }
}

TEST(RandomWalkTest, HeadsWhereItFacesAndTurnsNowAndThen) {
  // A region this large is never left in a few thousand steps from its middle third.
  const WalkRegion region = WalkRegion::Centred(1e6f, 1e6f);
  // 4000 steps of at most 5 units cover 20000, while the edge is over 300000 away from the middle
  // third.
  RandomWalk walk(region, 11);
  int turns = 0;
  const int steps = 4000;
  for (int i = 0; i < steps; ++i) {
    const float x = walk.X(), z = walk.Z(), yaw = walk.Yaw();
    walk.Step();
    // The old yaw does not tell the direction of a step that changed it, so such a step is counted
    // and not measured.
    if (walk.Yaw() != yaw) {
      ++turns;
      continue;
    }
    const double length = std::hypot(walk.X() - x, walk.Z() - z);
    // Yaw 0 points along +z, so x goes with the sine and z with the cosine. The wider margin is
    // for floats above 131072, which are about 0.016 apart.
    ASSERT_NEAR(std::sin(yaw) * length, walk.X() - x, 0.05);
    ASSERT_NEAR(std::cos(yaw) * length, walk.Z() - z, 0.05);
  }
  EXPECT_GT(turns, steps * RandomWalk::kTurnChance * 0.7);
  EXPECT_LT(turns, steps * RandomWalk::kTurnChance * 1.3);
}

TEST(RandomWalkTest, TurnsBackOffAnEdge) {
  // A corridor 10 units deep: the walker keeps bouncing between its long sides.
  const WalkRegion region = WalkRegion::Centred(1e6f, 10);
  RandomWalk walk(region, 5);
  int reversals = 0;
  float previousDz = 0;
  for (int i = 0; i < 500; ++i) {
    const float z = walk.Z();
    walk.Step();
    const float dz = walk.Z() - z;
    // The product is negative only when the direction across the corridor flips. Steps with no
    // such movement are not remembered, so a flip on either side of one still counts.
    if (dz * previousDz < 0) ++reversals;
    if (dz != 0) previousDz = dz;
  }
  EXPECT_GT(reversals, 20);
}
