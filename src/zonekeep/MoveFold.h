#pragma once

#include "BkVector3.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class BkLogger;
class BkPacket;

namespace Brask {

class Entity;
class MoveFolder;

// Sets the direction, then the position: what one move request does to a player.
void ApplyMove(Entity* entity, const BkVector3& position, const BkVector3& direction);

// One connection's move requests in the current tick. The connection owns it; destroying it
// takes it off the folder's list, dropping a folded move not yet applied.
class MoveBudget {
public:
  MoveBudget() = default;
  ~MoveBudget();
  MoveBudget(const MoveBudget&) = delete;
  MoveBudget& operator=(const MoveBudget&) = delete;

private:
  friend class MoveFolder;

  MoveFolder* m_folder = nullptr;  // set while the folder lists this budget
  std::size_t m_slot = 0;          // its place in that list
  unsigned m_tick = 0;             // the tick m_applied counts in
  unsigned m_applied = 0;
  bool m_folding = false;  // a folded move waits for the next tick
  int m_entityId = 0;
  BkVector3 m_position;
  BkVector3 m_direction;
  std::uint64_t m_unreported = 0;  // requests folded since the last line about them
  bool m_reported = false;
  std::chrono::steady_clock::time_point m_lastReport;
};

// Keeps one connection from stalling the others with move requests. The first kMovesPerTick
// requests of a tick are applied as they come; later ones are folded into the state they leave
// the player in, which is applied once at the start of the next tick, before its reports, so
// the last state wins and a flood costs one move per tick. How many requests a connection had
// folded is logged at most once a second.
class MoveFolder {
public:
  // Well above any real client: the demonstration client sends at most 5 per 100 ms tick.
  static constexpr unsigned kMovesPerTick = 10;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit MoveFolder(BkLogger* logger, Clock clock = &std::chrono::steady_clock::now);
  ~MoveFolder();
  MoveFolder(const MoveFolder&) = delete;
  MoveFolder& operator=(const MoveFolder&) = delete;

  // A move request of the connection that owns `budget`, for its player `entity`. A block cut
  // short or holding a value that is not finite is discarded and not counted.
  void Handle(MoveBudget* budget, Entity* entity, BkPacket* packet);
  // The start of a tick: applies the folded moves of players still in the region, logs the
  // counts that are due and starts counting anew.
  void OnTickStart();

private:
  using TimePoint = std::chrono::steady_clock::time_point;

  void List(MoveBudget* budget);
  void Unlist(MoveBudget* budget);
  void ApplyFolded(MoveBudget* budget);
  void ReportIfDue(MoveBudget* budget, TimePoint now);

  BkLogger* m_logger;
  Clock m_clock;
  unsigned m_tick;
  // Budgets with a folded move or a count not yet logged.
  std::vector<MoveBudget*> m_listed;

  friend class MoveBudget;
};

}  // namespace Brask
