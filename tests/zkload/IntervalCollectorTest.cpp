/*
 * Checks that Collect holds an interval back until both senders have delivered it, then returns
 * their sum. A reader thread waits in Collect while the main thread makes the missing delivery.
 */
#include "IntervalCollector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(IntervalCollectorTest, WaitsForEverySenderAndAddsThemUp) {
  IntervalCollector collector(2);
  std::atomic<bool> collected(false);
  LoadStats one;
  one.moves = 3;
  one.players = 1;
  one.echo.Record(10);
  collector.Deliver(1, one);
  collector.Deliver(2, one);  // a sender may run ahead of the other
  std::thread reader([&] {
    LoadStats first = collector.Collect(1);
    collected = true;
    EXPECT_EQ(7u, first.moves);
    EXPECT_EQ(2u, first.players);
    EXPECT_EQ(2u, first.echo.Count());
  });
  // Gives the reader time to return too early. A slow reader can only hide that mistake, not fail
  // the test.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(collected.load());
  LoadStats other;
  other.moves = 4;
  other.players = 1;
  other.echo.Record(20);
  collector.Deliver(1, other);
  reader.join();
  EXPECT_TRUE(collected.load());
  collector.Deliver(2, other);
  // Interval 2 was half delivered before interval 1 was complete, and still adds up to 3 + 4.
  EXPECT_EQ(7u, collector.Collect(2).moves);
}
