#include "IntervalCollector.h"

void IntervalCollector::Deliver(unsigned second, const LoadStats& stats) {
  std::lock_guard<std::mutex> hold(m_lock);
  Pending& p = m_seconds[second];
  p.sum.Add(stats);
  if (++p.delivered == m_senders) m_ready.notify_all();
}

LoadStats IntervalCollector::Collect(unsigned second) {
  std::unique_lock<std::mutex> hold(m_lock);
  m_ready.wait(hold, [&] {
    auto it = m_seconds.find(second);
    return it != m_seconds.end() && it->second.delivered == m_senders;
  });
  LoadStats sum = m_seconds[second].sum;
  m_seconds.erase(second);
  return sum;
}
