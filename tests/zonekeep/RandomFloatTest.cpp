/*
 * Replays the C generator from a fixed seed to check how two draws make one float, then samples a
 * thousand values for range and step.
 */
#include "RegionServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

TEST(RandomFloat, WholePartFirstThenHundredths) {
  std::srand(12345);
  const int whole = std::rand();
  const int hundredths = std::rand();
  std::srand(12345);
  EXPECT_EQ(Brask::RandomFloat(1000),
            static_cast<float>(whole % 1000 + (hundredths % 100) / 100.0));
}

TEST(RandomFloat, StaysBelowItsBoundInStepsOfOneHundredth) {
  std::srand(7);
  for (int i = 0; i < 1000; ++i) {
    const float v = Brask::RandomFloat(200);
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 200.0f);
    // A float cannot hold 0.01 exactly, hence the tolerance.
    EXPECT_NEAR(v * 100.0, std::round(v * 100.0), 1e-2) << v;
  }
}

}  // namespace
