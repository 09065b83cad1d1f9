/*
 * Checks that LogLine joins its numbers and texts into one line without separators and hands it
 * over at the given level. Each RecordingLogger starts with a threshold and keeps level and text
 * pairs, which the tests read back.
 */
#include "GameLog.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(GameLog, StreamsThePartsIntoOneLineAtItsLevel) {
  RecordingLogger logger(BK_LOG_DEBUG);
  Brask::LogLine(&logger, BK_LOG_DEBUG, 21, " move faild");
  Brask::LogLine(&logger, BK_LOG_INFO, "client error(", 10054, ")", "reset");
  ASSERT_EQ(logger.lines.size(), 2u);
  EXPECT_EQ(logger.lines[0].first, BK_LOG_DEBUG);
  EXPECT_EQ(logger.lines[0].second, "21 move faild");
  EXPECT_EQ(logger.lines[1].first, BK_LOG_INFO);
  EXPECT_EQ(logger.lines[1].second, "client error(10054)reset");
}

TEST(GameLog, WritesOnlyTheLevelsTheLoggerHasEnabled) {
  for (int threshold = BK_LOG_TRACE; threshold <= BK_LOG_OFF; ++threshold) {
    RecordingLogger logger(threshold);
    for (int level = BK_LOG_TRACE; level <= BK_LOG_FATAL; ++level) {
      Brask::LogLine(&logger, level, "line");
    }
    // With the threshold at BK_LOG_FATAL one line is left; above it, max stops the count at zero,
    // since a negative would wrap in size_t.
    EXPECT_EQ(logger.lines.size(), static_cast<size_t>(std::max(0, BK_LOG_FATAL - threshold + 1)))
        << "threshold " << threshold;
    for (const auto& line : logger.lines) {
      EXPECT_GE(line.first, threshold);
    }
  }
}

}  // namespace
