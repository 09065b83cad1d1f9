/*
 * Checks BkLoggerImpl on its own: its level tests, the record it builds and its handler list.
 * Handlers are local objects registered by address, so a logger refers to them without owning
 * them. Log and Open both walk that list, and a change requested from inside a handler takes
 * effect once the outermost walk ends, removals first. The tests request such changes from the
 * onHandle callback, behind a flag that makes them happen once.
 */
#include "BkLoggerImpl.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Pairs a logger level with the six answers expected from it. A severity is enabled when it is at
// or above the level, so BK_LOG_WARN gives false for trace, debug and info and true for the other
// three.
struct LevelCase {
  int level;
  std::array<bool, 6> enabled;  // trace, debug, info, warn, error, fatal
};

class LoggerLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LoggerLevelTest, EnabledTestsCompareWithTheLoggerLevel) {
  BkLoggerImpl logger;
  logger.SetLevel(GetParam().level);
  const std::array<bool, 6> actual = {logger.IsTraceEnabled(), logger.IsDebugEnabled(),
                                      logger.IsInfoEnabled(),  logger.IsWarnEnabled(),
                                      logger.IsErrorEnabled(), logger.IsFatalEnabled()};
  EXPECT_EQ(actual, GetParam().enabled);
}

// The values -1 and 8 lie outside the named levels: -1 must act like BK_LOG_ALL and 8 like
// BK_LOG_OFF.
INSTANTIATE_TEST_SUITE_P(
    Levels, LoggerLevelTest,
    ::testing::Values(LevelCase{-1, {true, true, true, true, true, true}},
                      LevelCase{BK_LOG_ALL, {true, true, true, true, true, true}},
                      LevelCase{BK_LOG_DEBUG, {false, true, true, true, true, true}},
                      LevelCase{BK_LOG_WARN, {false, false, false, true, true, true}},
                      LevelCase{BK_LOG_ERROR, {false, false, false, false, true, true}},
                      LevelCase{BK_LOG_OFF, {false, false, false, false, false, false}},
                      LevelCase{8, {false, false, false, false, false, false}}));

TEST(LoggerTest, StartsOffWithTheEmptyNameAndANullNameIsEmpty) {
  BkLoggerImpl logger;
  EXPECT_FALSE(logger.IsFatalEnabled());
  EXPECT_STREQ(logger.GetName(), "");
  logger.SetName("socket");
  EXPECT_STREQ(logger.GetName(), "socket");
  logger.SetName(nullptr);
  EXPECT_STREQ(logger.GetName(), "");
}

TEST(LoggerTest, LogDoesNotFilterAndStampsTheRecord) {
  const int64_t now = UtcTime(2012, 3, 7, 9, 5, 7);
  ScopedLogClock clock(now);
  BkLoggerImpl logger;
  logger.SetLevel(BK_LOG_ERROR);
  RecordingHandler a, b;
  logger.AddHandler(&a);
  logger.AddHandler(&b);

  // The debug record must arrive although the level is error: callers that want filtering have to
  // ask the enabled tests first.
  logger.Log(BK_LOG_DEBUG, "client connect");

  ASSERT_EQ(a.records.size(), 1u);
  ASSERT_EQ(b.records.size(), 1u);
  const BkLogRecord& record = a.records[0];
  EXPECT_EQ(record.logger, static_cast<BkLogger*>(&logger));
  EXPECT_EQ(record.level, BK_LOG_DEBUG);
  EXPECT_EQ(record.message, "client connect");
  EXPECT_EQ(record.time, now);
  // struct tm counts years from 1900 and months from zero, so 2012 gives 112 and March gives 2.
  // The hour must equal the one given to UtcTime.
  EXPECT_EQ(record.localTime.tm_year, 112);
  EXPECT_EQ(record.localTime.tm_mon, 2);
  EXPECT_EQ(record.localTime.tm_mday, 7);
  EXPECT_EQ(record.localTime.tm_hour, 9);
  EXPECT_EQ(record.localTime.tm_min, 5);
  EXPECT_EQ(record.localTime.tm_sec, 7);
}

TEST(LoggerTest, OpenReachesEveryHandler) {
  BkLoggerImpl logger;
  RecordingHandler a, b;
  logger.AddHandler(&a);
  logger.AddHandler(&b);
  logger.Open();
  EXPECT_EQ(a.opens, 1);
  EXPECT_EQ(b.opens, 1);
}

TEST(LoggerTest, AHandlerAddedTwiceIsCalledTwiceAndRemovedByOneRemoval) {
  BkLoggerImpl logger;
  RecordingHandler a, b;
  logger.AddHandler(&a);
  logger.AddHandler(&b);
  logger.AddHandler(&a);
  logger.Log(BK_LOG_INFO, "one");
  EXPECT_EQ(a.records.size(), 2u);

  // With the list a, b, a the first message reached a twice and b once. This removal takes out
  // both entries of a, so the second message goes to b alone and both counts end at 2.
  logger.RemoveHandler(&a);
  logger.Log(BK_LOG_INFO, "two");
  EXPECT_EQ(a.records.size(), 2u);
  EXPECT_EQ(b.records.size(), 2u);
}

TEST(LoggerTest, ChangesDuringAWalkWaitForItsEnd) {
  BkLoggerImpl logger;
  std::vector<std::string> journal;
  RecordingHandler a("A"), b("B"), c("C");
  // One shared journal shows the order of calls across handlers, which separate record lists could
  // not.
  for (RecordingHandler* h : {&a, &b, &c}) h->journal = &journal;
  logger.AddHandler(&a);
  logger.AddHandler(&b);
  bool changed = false;
  a.onHandle = [&] {
    if (changed) return;
    changed = true;
    logger.RemoveHandler(&b);
    logger.AddHandler(&c);
  };

  logger.Log(BK_LOG_INFO, "1");
  logger.Log(BK_LOG_INFO, "2");

  // B still gets message 1 although its removal was requested during that walk, and C starts with
  // message 2.
  EXPECT_EQ(journal, (std::vector<std::string>{"A:1", "B:1", "A:2", "C:2"}));
  EXPECT_EQ(logger.GetListeners(), (std::vector<BkLogHandler*>{&a, &c}));
}

TEST(LoggerTest, RemovalsApplyBeforeAdditionsWhateverTheirOrder) {
  for (bool removeFirst : {true, false}) {
    BkLoggerImpl logger;
    RecordingHandler a, b;
    logger.AddHandler(&a);
    logger.AddHandler(&b);
    a.onHandle = [&, changed = false]() mutable {
      if (changed) return;
      changed = true;
      if (removeFirst) logger.RemoveHandler(&a);
      logger.AddHandler(&a);
      if (!removeFirst) logger.RemoveHandler(&a);
    };
    logger.Log(BK_LOG_INFO, "x");
    // Applied in call order, adding and then removing a would turn a, b into a, b, a and then into
    // b alone. With removals first, both orders end in b, a.
    EXPECT_EQ(logger.GetListeners(), (std::vector<BkLogHandler*>{&b, &a})) << removeFirst;
  }
}

TEST(LoggerTest, ANestedWalkDefersToTheOuterOne) {
  BkLoggerImpl logger;
  RecordingHandler a, b, c;
  logger.AddHandler(&a);
  logger.AddHandler(&b);
  bool nested = false;
  a.onHandle = [&] {
    if (nested) return;
    nested = true;
    logger.Open();  // a nested walk of the same list
    // The nested Open has returned, but Log is still walking. If the end of the inner walk applied
    // changes, c could join the list in time to receive x.
    logger.AddHandler(&c);
  };
  logger.Log(BK_LOG_INFO, "x");
  EXPECT_EQ(b.records.size(), 1u);
  EXPECT_EQ(c.records.size(), 0u);
  EXPECT_EQ(c.opens, 0);
  EXPECT_EQ(logger.GetListeners(), (std::vector<BkLogHandler*>{&a, &b, &c}));
}

TEST(LoggerTest, ACopySharesHandlersLevelAndNameButNotTheList) {
  BkLoggerImpl source;
  RecordingHandler a, b;
  source.SetName("socket");
  source.SetLevel(BK_LOG_WARN);
  source.AddHandler(&a);

  BkLoggerImpl copy(source);
  EXPECT_STREQ(copy.GetName(), "socket");
  EXPECT_EQ(copy.GetLevel(), BK_LOG_WARN);
  copy.AddHandler(&b);
  EXPECT_EQ(copy.GetListeners(), (std::vector<BkLogHandler*>{&a, &b}));
  EXPECT_EQ(source.GetListeners(), (std::vector<BkLogHandler*>{&a}));

  BkLoggerImpl assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetListeners(), copy.GetListeners());
  EXPECT_STREQ(assigned.GetName(), "socket");
}

}  // namespace
