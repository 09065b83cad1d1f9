#include "EchoTracker.h"

void EchoTracker::Sent(float x, float y, float z, std::uint64_t micros) {
  const unsigned capacity = static_cast<unsigned>(m_requests.size());
  if (m_count == capacity) {
    m_first = (m_first + 1) % capacity;
    --m_count;
  }
  m_requests[(m_first + m_count) % capacity] = Request{x, y, z, micros};
  ++m_count;
}

bool EchoTracker::Echoed(float x, float y, float z, std::uint64_t micros, std::uint64_t* roundTrip,
                         AnswerListener* answered) {
  for (unsigned age = 0; age < m_count; ++age) {
    const Request& r = At(age);
    if (r.x != x || r.y != y || r.z != z) continue;
    *roundTrip = micros >= r.micros ? micros - r.micros : 0;
    if (answered) {
      for (unsigned older = 0; older <= age; ++older)
        answered->OnAnswered(At(older).micros, micros);
    }
    m_first = (m_first + age + 1) % static_cast<unsigned>(m_requests.size());
    m_count -= age + 1;
    return true;
  }
  return false;
}
