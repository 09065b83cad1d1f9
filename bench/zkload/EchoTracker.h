#pragma once

#include <cstdint>
#include <vector>

// Told of every request a report answers.
struct AnswerListener {
  virtual ~AnswerListener() = default;
  virtual void OnAnswered(std::uint64_t sentMicros, std::uint64_t answeredMicros) = 0;
};

// Matches a client's own moved reports to the move requests it sent. The server reports a
// player's position once per tick, after applying every request that reached it before the
// tick, so a report carries the position of the last of them: the round trip is measured from
// the request whose position it carries, and the earlier requests of that tick get no report
// of their own; the report answers them too.
class EchoTracker {
public:
  static constexpr unsigned kCapacity = 16;

  explicit EchoTracker(unsigned capacity = kCapacity)
      : m_requests(capacity), m_first(0), m_count(0) {}

  // A request for this position left at `micros`; the oldest is forgotten when full.
  void Sent(float x, float y, float z, std::uint64_t micros);
  // A report of this position came at `micros`: the round trip of the request it answers, which
  // is then forgotten with every request sent before it, each told to `answered` when given.
  // False when no request had it.
  bool Echoed(float x, float y, float z, std::uint64_t micros, std::uint64_t* roundTrip,
              AnswerListener* answered = nullptr);

  unsigned Pending() const { return m_count; }

private:
  struct Request {
    float x, y, z;
    std::uint64_t micros;
  };

  const Request& At(unsigned age) const { return m_requests[(m_first + age) % m_requests.size()]; }

  std::vector<Request> m_requests;  // a ring
  unsigned m_first;
  unsigned m_count;
};
