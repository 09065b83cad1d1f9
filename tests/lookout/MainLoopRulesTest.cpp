/*
 * Pins the arithmetic behind the client's main loop: window size, network timing and wheel travel.
 */
#include "MainLoopRules.h"

#include <gtest/gtest.h>

namespace {

TEST(MainLoopRules, ClientAreaDividesFirst) {
  struct Case {
    int screenW, screenH, width, height;
  };
  // Each side is divided by ten before scaling, so 1366 gives 136 * 7 = 952; multiplying first
  // would give 956.
  const Case cases[] = {{1920, 1080, 1344, 864}, {1366, 768, 952, 608}, {1024, 768, 714, 608}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    ClientAreaSize(c.screenW, c.screenH, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST(MainLoopRules, NetworkPassEveryTwentyMillisecondsAndAtOnceAfterTheClockGoesBack) {
  EXPECT_FALSE(IsNetworkPassDue(1019, 1000));
  EXPECT_TRUE(IsNetworkPassDue(1020, 1000));
  EXPECT_TRUE(IsNetworkPassDue(500, 1000));
}

TEST(MainLoopRules, WheelWalksTwelveUnitsPerNotch) {
  EXPECT_FLOAT_EQ(WheelWalkUnits(120), 12.0f);
  EXPECT_FLOAT_EQ(WheelWalkUnits(-240), -24.0f);
}

}  // namespace
