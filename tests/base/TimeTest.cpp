/*
 * Checks the conversion of file time counts to timeval, and that GetTimeOfDay agrees with the
 * system clock.
 */
#include "BkTime.h"

#include <gtest/gtest.h>

namespace {

// Ten counts make a microsecond and the remainder is cut off, not rounded: 15 gives 1 and 9 gives
// 0, while 9999999 stays at 999999 without a carry into the seconds.
TEST(Time, ConvertsFileTimeCounts) {
  const struct {
    unsigned long long fileTime;
    long seconds;
    long microseconds;
  } cases[] = {
      {116444736000000000ULL, 0, 0},
      {116444736000000000ULL + 15, 0, 1},
      {116444736000000000ULL + 9, 0, 0},
      {116444736000000000ULL + 9999999, 0, 999999},
      {116444736000000000ULL + 10000000, 1, 0},
      // 2026-01-01 00:00:00 UTC plus 0.5 s
      {116444736000000000ULL + 1767225600ULL * 10000000ULL + 5000000, 1767225600, 500000},
  };
  for (const auto& c : cases) {
    timeval tv{};
    FileTimeToTimeval(c.fileTime, &tv);
    EXPECT_EQ(tv.tv_sec, c.seconds) << c.fileTime;
    EXPECT_EQ(tv.tv_usec, c.microseconds) << c.fileTime;
  }
}

// The reading is held between two gettimeofday calls, so the check needs no tolerance.
TEST(Time, GetTimeOfDayFollowsTheSystemClock) {
  timeval before{};
  gettimeofday(&before, nullptr);
  timeval ours{};
  GetTimeOfDay(&ours);
  timeval after{};
  gettimeofday(&after, nullptr);
  const auto micros = [](const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; };
  EXPECT_GE(micros(ours), micros(before));
  EXPECT_LE(micros(ours), micros(after));
  EXPECT_GE(ours.tv_usec, 0);
  EXPECT_LT(ours.tv_usec, 1000000);
}

}  // namespace
