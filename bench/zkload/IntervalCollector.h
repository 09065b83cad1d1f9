#pragma once

#include "LoadStats.h"

#include <condition_variable>
#include <map>
#include <mutex>

// Where the load threads hand in each second's numbers and the reporting thread picks up the
// whole second once every thread has handed it in.
class IntervalCollector {
public:
  explicit IntervalCollector(unsigned senders) : m_senders(senders) {}
  IntervalCollector(const IntervalCollector&) = delete;
  IntervalCollector& operator=(const IntervalCollector&) = delete;

  void Deliver(unsigned second, const LoadStats& stats);
  // Waits until all senders have delivered `second`, then hands back their sum.
  LoadStats Collect(unsigned second);

private:
  struct Pending {
    unsigned delivered = 0;
    LoadStats sum;
  };

  const unsigned m_senders;
  std::mutex m_lock;
  std::condition_variable m_ready;
  std::map<unsigned, Pending> m_seconds;
};
