#pragma once

#include <cstdint>

// Round-trip times in microseconds, kept in log-linear buckets: exact below 64 us, then 32
// buckets per power of two, so a percentile is off by at most about 3 per cent. Fixed size, no
// allocation, cheap to merge: every load thread keeps its own and the report adds them up.
class LatencyHistogram {
public:
  LatencyHistogram();

  void Record(std::uint64_t micros);
  void Merge(const LatencyHistogram& other);
  void Clear();

  std::uint64_t Count() const { return m_count; }
  std::uint64_t Max() const { return m_max; }
  // The smallest recorded value's bucket bound at or below which `percent` of the samples lie,
  // never above the largest sample; 0 when nothing was recorded.
  std::uint64_t Percentile(double percent) const;

  static unsigned BucketOf(std::uint64_t micros);
  static std::uint64_t BucketUpperBound(unsigned bucket);

private:
  static constexpr unsigned kSubBits = 5;
  static constexpr unsigned kSubBuckets = 1u << kSubBits;
  static constexpr unsigned kMaxShift = 31;  // values up to about 19 hours
  static constexpr unsigned kBuckets = (kMaxShift + 2) * kSubBuckets;

  std::uint32_t m_buckets[kBuckets];
  std::uint64_t m_count;
  std::uint64_t m_max;
};
