#include "FrameTimer.h"

#include <gtest/gtest.h>

namespace {

// A counter at 1 MHz that moves only when told to.
class FakeCounter : public IPerfCounter {
public:
  int64_t Frequency() const override { return 1000000; }
  int64_t Now() const override { return now; }
  void AdvanceMs(int64_t ms) { now += ms * 1000; }
  int64_t now = 5000000;
};

class FrameTimerTest : public ::testing::Test {
protected:
  void Frames(int count, int64_t ms) {
    for (int i = 0; i < count; ++i) {
      counter.AdvanceMs(ms);
      timer.Tick();
    }
  }
  void ExpectClock(uint16_t h, uint16_t m, uint16_t s) {
    uint16_t hh, mm, ss;
    timer.GetClock(&hh, &mm, &ss);
    EXPECT_EQ(hh, h);
    EXPECT_EQ(mm, m);
    EXPECT_EQ(ss, s);
  }
  FakeCounter counter;
  FrameTimer timer{counter};
};

TEST_F(FrameTimerTest, FpsWindowClosesOnTheFrameAfterItFills) {
  Frames(4, 50);
  EXPECT_EQ(timer.GetFps(), 0.0f);  // the window is full but not closed yet
  EXPECT_EQ(timer.GetDeltaMs(), 50);
  Frames(1, 50);
  EXPECT_FLOAT_EQ(timer.GetFps(), 20.0f);
  // The closing frame is dropped: the next window is the sixth to ninth frames, at 10 ms.
  Frames(4, 10);
  EXPECT_FLOAT_EQ(timer.GetFps(), 20.0f);
  Frames(17, 10);
  Frames(1, 10);
  EXPECT_FLOAT_EQ(timer.GetFps(), 100.0f);
  EXPECT_EQ(timer.GetFrameCount(), 27);
  EXPECT_EQ(timer.GetTotalMs(), 5 * 50 + 22 * 10);
}

TEST_F(FrameTimerTest, PausedTicksCountNothingAndResumeMeasuresFromTheLastTick) {
  Frames(1, 30);
  timer.Pause();
  Frames(3, 500);
  EXPECT_EQ(timer.GetDeltaMs(), 0);
  EXPECT_EQ(timer.GetFrameCount(), 1);
  EXPECT_EQ(timer.GetTotalMs(), 30);
  ExpectClock(0, 0, 0);
  timer.Resume();
  counter.AdvanceMs(2000);  // time between Resume and the next tick is measured
  timer.Tick();
  EXPECT_EQ(timer.GetDeltaMs(), 2000);
  EXPECT_EQ(timer.GetTotalMs(), 2030);
  ExpectClock(0, 0, 2);
}

TEST_F(FrameTimerTest, ClockCarriesAndWrapsAtMidnight) {
  timer.SetClock(23, 59, 58);
  Frames(3, 400);  // 1200 ms: one second, 200 ms left
  ExpectClock(23, 59, 59);
  Frames(1, 800);
  ExpectClock(0, 0, 0);
}

TEST_F(FrameTimerTest, TimeScaleMultipliesAndKeepsOnlyTheLowSixteenBits) {
  timer.SetTimeScale(3);
  Frames(1, 400);  // 1200 ms scaled
  ExpectClock(0, 0, 1);
  Frames(1, 267);  // 801 ms scaled, with the 200 left over: one more second
  ExpectClock(0, 0, 2);

  timer.Reset();
  timer.SetTimeScale(2);
  Frames(1, 33768);  // 67536 scaled ms: only 2000 reach the clock
  ExpectClock(0, 0, 2);
}

}  // namespace
