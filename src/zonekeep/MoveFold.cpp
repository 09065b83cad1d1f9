/*
 * Limits what one connection's move requests cost in a tick. Handle applies a request at once
 * while the budget lasts, and after that folds it into a state kept in the MoveBudget. OnTickStart
 * later applies that state as a single move and logs how many requests were folded. Budgets and
 * folder point at each other while a budget is listed, so the destructor of either one clears the
 * link.
 */
#include "MoveFold.h"

#include "Entity.h"
#include "GameLog.h"
#include "GameMessages.h"
#include "Region.h"

namespace Brask {

namespace {

const std::chrono::seconds kReportInterval(1);

}  // namespace

void ApplyMove(Entity* entity, const BkVector3& position, const BkVector3& direction) {
  entity->SetDirection(direction);
  entity->SetPosition(position);
}

MoveBudget::~MoveBudget() {
  if (m_folder) m_folder->Unlist(this);
}

MoveFolder::MoveFolder(BkLogger* logger, Clock clock)
    : m_logger(logger), m_clock(std::move(clock)), m_tick(0) {}

MoveFolder::~MoveFolder() {
  // Budgets may outlive the folder; with the pointer cleared, their destructors do not call Unlist
  // on a destroyed object.
  for (MoveBudget* budget : m_listed) budget->m_folder = nullptr;
}

void MoveFolder::Handle(MoveBudget* budget, Entity* entity, BkPacket* packet) {
  // The count is reset lazily, on a budget's first request in a new tick, so idle connections cost
  // nothing at tick start.
  if (budget->m_tick != m_tick) {
    budget->m_tick = m_tick;
    budget->m_applied = 0;
  }
  // A request folded after others starts from the state they left, as if they had been applied.
  BkVector3 position = budget->m_folding ? budget->m_position : entity->GetPosition();
  BkVector3 direction = budget->m_folding ? budget->m_direction : entity->GetDirection();
  if (!ReadMoveRequest(packet, &position, &direction)) {
    return;
  }
  // Of 13 valid requests in one tick, 10 are applied here and 3 are folded, leaving one move for
  // the next tick. While a fold waits, later requests must join it, or the older folded state
  // would overwrite them.
  if (!budget->m_folding && budget->m_applied < kMovesPerTick) {
    ++budget->m_applied;
    ApplyMove(entity, position, direction);
    return;
  }
  budget->m_folding = true;
  budget->m_entityId = entity->GetId();
  budget->m_position = position;
  budget->m_direction = direction;
  ++budget->m_unreported;
  List(budget);
}

void MoveFolder::OnTickStart() {
  ++m_tick;
  const TimePoint now = m_clock();
  // Applying a move only sends reports; no connection, and so no budget, goes away meanwhile.
  for (std::size_t i = 0; i < m_listed.size();) {
    MoveBudget* budget = m_listed[i];
    ApplyFolded(budget);
    ReportIfDue(budget, now);
    if (budget->m_unreported == 0) {
      Unlist(budget);  // the last budget takes its place
    } else {
      ++i;
    }
  }
}

void MoveFolder::ApplyFolded(MoveBudget* budget) {
  if (!budget->m_folding) return;
  // Cleared before the lookup, so a fold whose entity has left the region is dropped, not retried.
  budget->m_folding = false;
  if (Entity* entity = Region::Instance()->FindEntity(budget->m_entityId)) {
    ApplyMove(entity, budget->m_position, budget->m_direction);
  }
}

void MoveFolder::ReportIfDue(MoveBudget* budget, TimePoint now) {
  if (budget->m_unreported == 0) return;
  // The first count is logged at the next tick start. Later ones wait until a second has passed
  // since the last line; until then the budget stays listed and its count keeps growing.
  if (budget->m_reported && now - budget->m_lastReport < kReportInterval) return;
  LogLine(m_logger, BK_LOG_WARN, "player ", budget->m_entityId, ": ", budget->m_unreported,
          " move requests folded");
  budget->m_unreported = 0;
  budget->m_reported = true;
  budget->m_lastReport = now;
}

void MoveFolder::List(MoveBudget* budget) {
  if (budget->m_folder) return;
  budget->m_folder = this;
  budget->m_slot = m_listed.size();
  m_listed.push_back(budget);
}

// Constant-time removal: the last budget moves into the freed slot and its m_slot is updated. If
// the budget is itself the last, the assignments change nothing and pop_back removes it.
void MoveFolder::Unlist(MoveBudget* budget) {
  MoveBudget* last = m_listed.back();
  m_listed[budget->m_slot] = last;
  last->m_slot = budget->m_slot;
  m_listed.pop_back();
  budget->m_folder = nullptr;
}

}  // namespace Brask
