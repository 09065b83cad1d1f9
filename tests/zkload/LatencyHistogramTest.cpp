/*
 * Checks the histogram's bucket layout first and then what is built on it: percentiles, the cap at
 * the largest sample, merging and clearing. A percentile is read from a bucket's upper bound, so
 * the tests allow it the width of a bucket.
 */
#include "LatencyHistogram.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(LatencyHistogramTest, BucketsCoverEveryValueInOrder) {
  const unsigned last = LatencyHistogram::BucketOf(~0ull);
  const std::uint64_t largest = LatencyHistogram::BucketUpperBound(last);
  EXPECT_GT(largest, 3600ull * 1000000);  // an hour fits
  EXPECT_EQ(last, LatencyHistogram::BucketOf(largest));
  unsigned previous = 0;
  // Tries each value up to 5000, then grows by a seventh to reach the end quickly: 5000, 5714,
  // 6530.
  for (std::uint64_t v = 0; v <= largest; v = v < 5000 ? v + 1 : v + v / 7) {
    const unsigned bucket = LatencyHistogram::BucketOf(v);
    ASSERT_GE(bucket, previous) << v;
    ASSERT_LE(v, LatencyHistogram::BucketUpperBound(bucket)) << v;
    // With the check above, this puts v in exactly one bucket, leaving no gap or overlap. Bucket 0
    // has no lower neighbour, and 0 - 1 would wrap.
    if (bucket > 0) {
      ASSERT_GT(v, LatencyHistogram::BucketUpperBound(bucket - 1)) << v;
    }
    // Within about 3 per cent of the value.
    ASSERT_LE(LatencyHistogram::BucketUpperBound(bucket) - v, v / 32 + 1) << v;
    previous = bucket;
  }
}

TEST(LatencyHistogramTest, PercentilesOfAnEvenSpread) {
  LatencyHistogram h;
  for (std::uint64_t v = 1; v <= 100000; ++v) h.Record(v);
  EXPECT_EQ(100000u, h.Count());
  EXPECT_EQ(100000u, h.Max());
  // The tolerance of 0.032 is just over 1/32, the widest a bucket may be relative to its values.
  EXPECT_NEAR(50000.0, static_cast<double>(h.Percentile(50)), 50000 * 0.032);
  EXPECT_NEAR(99000.0, static_cast<double>(h.Percentile(99)), 99000 * 0.032);
  EXPECT_GE(h.Percentile(99), 99000u);
  // The ends are exact: 100 gives the largest sample and 0 the smallest.
  EXPECT_EQ(100000u, h.Percentile(100));
  EXPECT_EQ(1u, h.Percentile(0));
}

TEST(LatencyHistogramTest, EmptyAndSingleSample) {
  LatencyHistogram h;
  EXPECT_EQ(0u, h.Percentile(50));
  EXPECT_EQ(0u, h.Max());
  h.Record(123456);
  // Never above the largest sample, though its bucket reaches further.
  EXPECT_EQ(123456u, h.Percentile(50));
  EXPECT_EQ(123456u, h.Percentile(99));
}

TEST(LatencyHistogramTest, MergeEqualsRecordingEverythingInOne) {
  LatencyHistogram a, b, all;
  for (std::uint64_t v = 0; v < 3000; ++v) {
    (v % 3 == 0 ? a : b).Record(v * 37);
    all.Record(v * 37);
  }
  a.Merge(b);
  EXPECT_EQ(all.Count(), a.Count());
  EXPECT_EQ(all.Max(), a.Max());
  // Equal samples fall into equal buckets however they were split, so the percentiles must agree
  // exactly, without a tolerance.
  for (double p : {1.0, 25.0, 50.0, 90.0, 99.0, 99.9})
    EXPECT_EQ(all.Percentile(p), a.Percentile(p)) << p;
  a.Clear();
  EXPECT_EQ(0u, a.Count());
  EXPECT_EQ(0u, a.Percentile(50));
}
