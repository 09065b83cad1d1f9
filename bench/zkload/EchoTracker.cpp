#include "EchoTracker.h"

void EchoTracker::Sent(float x, float y, float z, std::uint64_t micros) {
  if (m_count == kCapacity) {
    m_first = (m_first + 1) % kCapacity;
    --m_count;
  }
  m_requests[(m_first + m_count) % kCapacity] = Request{x, y, z, micros};
  ++m_count;
}

bool EchoTracker::Echoed(float x, float y, float z, std::uint64_t micros,
                         std::uint64_t* roundTrip) {
  for (unsigned age = 0; age < m_count; ++age) {
    const Request& r = m_requests[(m_first + age) % kCapacity];
    if (r.x != x || r.y != y || r.z != z) continue;
    *roundTrip = micros >= r.micros ? micros - r.micros : 0;
    m_first = (m_first + age + 1) % kCapacity;
    m_count -= age + 1;
    return true;
  }
  return false;
}
