/*
 * Checks how opcodes map to frame kinds, how LoadSummary adds up seconds, and the exact text of
 * the two report formats. Made-up seconds go in through AddSecond, whose flag says whether they
 * belong to the measured window; losses count either way, rates only inside it.
 */
#include "GameMessages.h"
#include "LoadReport.h"

#include <gtest/gtest.h>

namespace {

// Builds one second's figures with a single echo sample, and always one left-view frame, which
// adds no bytes.
LoadStats Second(std::uint64_t moves, std::uint64_t moved, std::uint64_t lost, unsigned players,
                 std::uint64_t echoMicros) {
  LoadStats s;
  s.moves = moves;
  s.frames[FRAME_MOVED] = moved;
  s.frames[FRAME_LEFT] = 1;
  // The 33 bytes per moved report and 29 per move request are the sizes LoadRunTest checks too.
  s.bytesIn = moved * 33;
  s.bytesOut = moves * 29;
  s.lost = lost;
  s.connected = players;
  s.players = players;
  s.ready = players;
  s.echo.Record(echoMicros);
  return s;
}

}  // namespace

TEST(LoadReportTest, FrameKindsByOpcode) {
  EXPECT_EQ(FRAME_MOVED, FrameKindOf(Brask::MSG_MOVE));
  EXPECT_EQ(FRAME_ENTERED, FrameKindOf(Brask::MSG_ENTER_VIEW));
  EXPECT_EQ(FRAME_LEFT, FrameKindOf(Brask::MSG_LEAVE_VIEW));
  EXPECT_EQ(FRAME_CREATED, FrameKindOf(Brask::MSG_PLAYER_CREATED));
  EXPECT_EQ(FRAME_OTHER, FrameKindOf(Brask::MSG_PLAYER_REQUEST));
  EXPECT_EQ(FRAME_OTHER, FrameKindOf(0));
}

TEST(LoadReportTest, SummaryCountsMeasuredSecondsAndEveryLoss) {
  LoadSummary sum(10);
  sum.AddSecond(Second(5, 50, 1, 9, 900000), false);  // ramp-up: only its loss counts
  sum.OpenWindow(1);
  sum.AddSecond(Second(100, 1000, 0, 9, 40000), true);
  sum.AddSecond(Second(300, 3000, 0, 9, 60000), true);
  EXPECT_EQ(2u, sum.Seconds());
  // (100 + 300) moves over two seconds; the 5 from the ramp-up are left out.
  EXPECT_DOUBLE_EQ(200, sum.PerSecond(sum.Measured().moves));
  EXPECT_EQ(1u, sum.LostTotal());
  EXPECT_EQ(9u, sum.Last().players);
  EXPECT_FALSE(sum.Healthy());
  // The median is the top of the 40 ms sample's bucket; the top percentile is the largest sample.
  EXPECT_EQ(
      "summary clients=10 connected=9 players=9 ready=9 window_after_s=1 seconds=2 moves_per_s=200 "
      "frames_out_per_s=2001 bytes_in_per_s=66000 bytes_out_per_s=5800 echo_p50_ms=41.0 "
      "echo_p99_ms=60.0 echo_max_ms=60.0 echoes=2 disconnects=1",
      FormatSummary(sum));
}

TEST(LoadReportTest, HealthyOnlyWithEveryPlayerAMeasuredWindowAndNoLoss) {
  LoadSummary all(9);
  all.OpenWindow(1);
  all.AddSecond(Second(1, 1, 0, 9, 1), true);
  EXPECT_TRUE(all.Healthy());
  // The same second as above, but with ten clients asked for, nine players are not enough.
  LoadSummary missing(10);
  missing.OpenWindow(1);
  missing.AddSecond(Second(1, 1, 0, 9, 1), true);
  EXPECT_FALSE(missing.Healthy());
  LoadSummary neverMeasured(9);
  neverMeasured.AddSecond(Second(1, 1, 0, 9, 1), false);
  EXPECT_FALSE(neverMeasured.Healthy());
  LoadSummary none(3);
  EXPECT_FALSE(none.Healthy());
  // With no measured second the rate is 0 rather than a division by zero.
  EXPECT_DOUBLE_EQ(0, none.PerSecond(5));
}

TEST(LoadReportTest, SecondLine) {
  // A KB is 1024 bytes here: 33000 gives 32.2 and 2900 gives 2.8. The median shows 40.0, not the
  // bucket's top of 41.0, because 40 ms is the largest sample.
  EXPECT_EQ(
      "   3s clients 9/10 players 9 ready 9 | moves 100 | recv moved 1000 entered 0 left 1 created "
      "0 "
      "other 0 | in 32.2 KB out 2.8 KB | echo p50 40.0 p99 40.0 max 40.0 ms | lost 0",
      FormatSecond(3, 10, Second(100, 1000, 0, 9, 40000)));
}
