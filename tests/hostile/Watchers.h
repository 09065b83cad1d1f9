#pragma once

#include "BkVector3.h"
#include "TestClient.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A player of the test's own that knows where it put itself and keeps the picture of the world
// that the server's reports give it: which entities it sees and where they are.
struct Watcher {
  explicit Watcher(BkIOReactor* reactor) : client(reactor) {}

  // Folds the reports received so far into the picture; a report that does not fit it (an
  // entity entering twice, leaving or moving while unseen) goes into `faults`.
  void Absorb();
  void MoveTo(const BkVector3& position);

  TestClient client;
  int id = 0;
  BkVector3 at;          // where it last asked to be
  bool arrived = false;  // the server has told it that it is there
  std::map<int, BkVector3> seen;
  std::vector<std::string> faults;
};

// Watchers on one reactor, joined in groups.
class Watchers {
public:
  static constexpr float kViewRadius = 800.0f;

  Watchers(BkIOReactor* reactor, unsigned short port) : m_reactor(reactor), m_port(port) {}

  // Connects `count` more clients, asks for all their players at once, then puts each at a
  // point of its own in the square of side `spread` around `spot`. False when one did not get
  // its player within `seconds`.
  bool Join(int count, const BkVector3& spot, float spread, double seconds = 60.0);
  // Drops the connections of the members first .. first + count - 1 at once and forgets them.
  void Leave(std::size_t first, std::size_t count);
  // Serves the reactor, absorbing reports, until `done` holds; false after `seconds` or as soon
  // as a report does not fit a member's picture.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 60.0);
  void PumpFor(double seconds);
  // One pass of the reactor without waiting.
  void Pump();

  bool Faulted() const;
  // Every member has been told it stands where it last asked to be.
  bool AllArrived() const;
  // Every member's picture holds exactly the other members that lie strictly inside its view
  // square, at their positions. The test's players stand far from every NPC, so members are
  // all it may see. False with the first mismatches and every report fault in `why`.
  bool ViewsMatch(std::string* why = nullptr) const;

  std::size_t Size() const { return m_members.size(); }
  Watcher& operator[](std::size_t i) { return *m_members[i]; }

private:
  BkIOReactor* m_reactor;
  unsigned short m_port;
  std::vector<std::unique_ptr<Watcher>> m_members;
};
