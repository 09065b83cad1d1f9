#include "Watchers.h"

#include "Deadline.h"
#include "GameMessages.h"

#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

bool Inside(const BkVector3& viewer, const BkVector3& other, float radius) {
  return std::fabs(other.x - viewer.x) < radius && std::fabs(other.z - viewer.z) < radius;
}

bool SamePlace(const BkVector3& a, const BkVector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

void Watcher::Absorb() {
  std::deque<Report>& received = client.Received();
  for (const Report& r : received) {
    switch (r.opcode) {
      case Brask::MSG_PLAYER_CREATED: id = r.id; break;
      case Brask::MSG_ENTER_VIEW:
        if (!seen.emplace(r.id, r.position).second) {
          faults.push_back("entered twice: " + std::to_string(r.id));
        }
        break;
      case Brask::MSG_LEAVE_VIEW:
        if (seen.erase(r.id) == 0) faults.push_back("left unseen: " + std::to_string(r.id));
        break;
      case Brask::MSG_MOVE:
        if (r.id == id) {
          arrived = SamePlace(r.position, at);
        } else if (seen.count(r.id) == 0) {
          faults.push_back("moved unseen: " + std::to_string(r.id));
        } else {
          seen[r.id] = r.position;
        }
        break;
      default: faults.push_back("opcode " + std::to_string(r.opcode));
    }
  }
  received.clear();
}

void Watcher::MoveTo(const BkVector3& position) {
  at = position;
  arrived = false;
  client.SendMove(Brask::kFullMoveState, position, BkVector3());
}

bool Watchers::Join(int count, const BkVector3& spot, float spread, double seconds) {
  const std::size_t first = m_members.size();
  for (int i = 0; i < count; ++i) {
    m_members.emplace_back(new Watcher(m_reactor));
    if (!m_members.back()->client.Connect(m_port)) return false;
  }
  for (std::size_t i = first; i < m_members.size(); ++i) m_members[i]->client.SendPlayerRequest();
  const bool joined = PumpUntil(
      [&] {
        for (std::size_t i = first; i < m_members.size(); ++i) {
          if (m_members[i]->id == 0) return false;
        }
        return true;
      },
      seconds);
  if (!joined) return false;
  std::mt19937 rng(static_cast<unsigned>(first * 7919 + count));
  std::uniform_real_distribution<float> offset(-spread / 2, spread / 2);
  for (std::size_t i = first; i < m_members.size(); ++i) {
    m_members[i]->MoveTo(spot + BkVector3(offset(rng), 0.0f, offset(rng)));
  }
  return true;
}

void Watchers::Leave(std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) m_members[i]->client.Close();
  m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(first),
                  m_members.begin() + static_cast<std::ptrdiff_t>(first + count));
}

void Watchers::Pump() {
  m_reactor->Dispatch(true);
  for (auto& member : m_members) member->Absorb();
}

bool Watchers::PumpUntil(const std::function<bool()>& done, double seconds) {
  const Deadline deadline(seconds);
  for (;;) {
    Pump();
    if (done()) return true;
    if (deadline.Passed() || Faulted()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void Watchers::PumpFor(double seconds) {
  PumpUntil([] { return false; }, seconds);
}

bool Watchers::Faulted() const {
  for (const auto& member : m_members) {
    if (!member->faults.empty()) return true;
  }
  return false;
}

bool Watchers::AllArrived() const {
  for (const auto& member : m_members) {
    if (!member->arrived) return false;
  }
  return true;
}

bool Watchers::ViewsMatch(std::string* why) const {
  std::ostringstream out;
  int mismatches = 0;
  for (const auto& viewer : m_members) {
    for (const std::string& fault : viewer->faults)
      out << "player " << viewer->id << ": " << fault << "\n";
    mismatches += static_cast<int>(viewer->faults.size());
    std::set<int> expected;
    for (const auto& other : m_members) {
      if (other != viewer && Inside(viewer->at, other->at, kViewRadius)) {
        expected.insert(other->id);
      }
    }
    std::set<int> actual;
    for (const auto& entry : viewer->seen) actual.insert(entry.first);
    if (actual != expected) {
      if (++mismatches <= 5) {
        out << "player " << viewer->id << " sees " << actual.size()
            << " entities, the positions say " << expected.size() << "\n";
      }
      continue;
    }
    for (const auto& other : m_members) {
      if (expected.count(other->id) && !SamePlace(viewer->seen.at(other->id), other->at)) {
        if (++mismatches <= 5) {
          out << "player " << viewer->id << " sees " << other->id << " off its place\n";
        }
      }
    }
  }
  if (why) *why = out.str();
  return mismatches == 0;
}
