#include "LatencyHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

LatencyHistogram::LatencyHistogram() { Clear(); }

void LatencyHistogram::Clear() {
  std::memset(m_buckets, 0, sizeof m_buckets);
  m_count = 0;
  m_max = 0;
}

unsigned LatencyHistogram::BucketOf(std::uint64_t micros) {
  const std::uint64_t largest = BucketUpperBound(kBuckets - 1);
  if (micros > largest) micros = largest;
  if (micros < 2 * kSubBuckets) return static_cast<unsigned>(micros);
  const unsigned msb = 63u - static_cast<unsigned>(__builtin_clzll(micros));
  const unsigned shift = msb - kSubBits;
  return shift * kSubBuckets + static_cast<unsigned>(micros >> shift);
}

std::uint64_t LatencyHistogram::BucketUpperBound(unsigned bucket) {
  if (bucket < 2 * kSubBuckets) return bucket;
  const unsigned shift = bucket / kSubBuckets - 1;
  const std::uint64_t mantissa = bucket - shift * kSubBuckets;
  return ((mantissa + 1) << shift) - 1;
}

void LatencyHistogram::Record(std::uint64_t micros) {
  ++m_buckets[BucketOf(micros)];
  ++m_count;
  m_max = std::max(m_max, micros);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
  for (unsigned i = 0; i < kBuckets; ++i) m_buckets[i] += other.m_buckets[i];
  m_count += other.m_count;
  m_max = std::max(m_max, other.m_max);
}

std::uint64_t LatencyHistogram::Percentile(double percent) const {
  if (m_count == 0) return 0;
  const double wanted =
      std::ceil(std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(m_count));
  const std::uint64_t rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(wanted));
  std::uint64_t seen = 0;
  for (unsigned i = 0; i < kBuckets; ++i) {
    seen += m_buckets[i];
    if (seen >= rank) return std::min(BucketUpperBound(i), m_max);
  }
  return m_max;
}
