/*
 * Checks how EchoTracker pairs reports with the requests recorded by Sent. Echoed matches on the
 * first three values, returns the time since that request, and drops it together with the older
 * ones. An optional listener hears of each request answered this way, and a full tracker gives up
 * its oldest entry.
 */
#include "EchoTracker.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EchoTrackerTest, ReportAnswersItsRequestAndForgetsOlderOnes) {
  EchoTracker t;
  t.Sent(1, 25, 1, 1000);
  t.Sent(2, 25, 2, 2000);
  t.Sent(3, 25, 3, 3000);
  std::uint64_t rtt = 0;
  // Sent at 2000 and answered at 52000, so the round trip is 50000. Request 1 goes with it and
  // only request 3 stays pending.
  ASSERT_TRUE(t.Echoed(2, 25, 2, 52000, &rtt));
  EXPECT_EQ(50000u, rtt);
  EXPECT_EQ(1u, t.Pending());
  // The request folded into the same tick gets no report of its own.
  EXPECT_FALSE(t.Echoed(1, 25, 1, 53000, &rtt));
  ASSERT_TRUE(t.Echoed(3, 25, 3, 60000, &rtt));
  EXPECT_EQ(57000u, rtt);
  EXPECT_EQ(0u, t.Pending());
}

TEST(EchoTrackerTest, ReportOfNoRequestChangesNothing) {
  EchoTracker t;
  // A marker value: a report without a match must leave the caller's variable alone.
  std::uint64_t rtt = 99;
  // The server's own first report of a new player.
  EXPECT_FALSE(t.Echoed(0, 25, 0, 10, &rtt));
  t.Sent(4, 25, 5, 100);
  // The first report differs only in the second value, the next swaps the other two; neither may
  // match.
  EXPECT_FALSE(t.Echoed(4, 26, 5, 200, &rtt));
  EXPECT_FALSE(t.Echoed(5, 25, 4, 200, &rtt));
  EXPECT_EQ(99u, rtt);
  EXPECT_EQ(1u, t.Pending());
}

TEST(EchoTrackerTest, FullTrackerForgetsItsOldestRequest) {
  EchoTracker t;
  // One request more than fits, so the one starting with 0 is pushed out. Request 1, sent at 100,
  // is then the oldest: 5000 - 100 = 4900.
  for (unsigned i = 0; i <= EchoTracker::kCapacity; ++i)
    t.Sent(static_cast<float>(i), 25, 0, i * 100);
  EXPECT_EQ(EchoTracker::kCapacity, t.Pending());
  std::uint64_t rtt = 0;
  EXPECT_FALSE(t.Echoed(0, 25, 0, 5000, &rtt));
  ASSERT_TRUE(t.Echoed(1, 25, 0, 5000, &rtt));
  EXPECT_EQ(4900u, rtt);
  const float last = static_cast<float>(EchoTracker::kCapacity);
  ASSERT_TRUE(t.Echoed(last, 25, 0, 5000, &rtt));
  EXPECT_EQ(5000u - EchoTracker::kCapacity * 100, rtt);
}

namespace {

struct Answers : AnswerListener {
  void OnAnswered(std::uint64_t sent, std::uint64_t answered) override {
    waits.push_back(answered - sent);
  }
  std::vector<std::uint64_t> waits;
};

}  // namespace

TEST(EchoTrackerTest, AReportAnswersItsRequestAndEveryOneSentBeforeIt) {
  EchoTracker t;
  Answers answers;
  t.Sent(1, 25, 1, 1000);
  t.Sent(2, 25, 2, 2000);
  t.Sent(3, 25, 3, 3000);
  std::uint64_t rtt = 0;
  ASSERT_TRUE(t.Echoed(2, 25, 2, 10000, &rtt, &answers));
  // Oldest first: 10000 - 1000, then 10000 - 2000.
  EXPECT_EQ((std::vector<std::uint64_t>{9000, 8000}), answers.waits);
  EXPECT_FALSE(t.Echoed(9, 25, 9, 11000, &rtt, &answers));
  EXPECT_EQ(2u, answers.waits.size());
}

TEST(EchoTrackerTest, ALargerTrackerKeepsEveryRequestOfALongStall) {
  EchoTracker t(400);
  for (unsigned i = 0; i < 300; ++i) t.Sent(static_cast<float>(i), 25, 0, i * 100000ull);
  Answers answers;
  std::uint64_t rtt = 0;
  // The last request left at 29900000, so its own round trip is 100000 while the first waited
  // 30000000.
  ASSERT_TRUE(t.Echoed(299, 25, 0, 30000000, &rtt, &answers));
  ASSERT_EQ(300u, answers.waits.size());
  EXPECT_EQ(30000000u, answers.waits.front());  // the first request waited the whole stall
  EXPECT_EQ(100000u, rtt);
}
