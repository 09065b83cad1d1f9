/*
 * Keeps a square zone around a central node by linking two corner nodes into the sorted X and Z
 * lists, and reports entity nodes that enter or leave it. A change first puts the new centre keys
 * or range in force, remembers the old square, and then shuffles the nodes to their new places.
 * Short changes walk the lists and decide in HandleCrossing; long ones collect candidates from the
 * list's cells and apply the same strict rectangle test, so both routes must stay in agreement.
 * OnEnter and OnLeave are reached from the walk, from collected crossings, or directly from
 * Withdraw.
 */
#include "RangeTrigger.h"

#include "WarmRuns.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Brask {

namespace {

// More than a float's step at v: a square whose bound rounds to a key past v may have its centre
// up to its range and this far from v.
double Slack(float v) { return std::fabs(v) * std::ldexp(1.0, -22) + std::ldexp(1.0, -126); }

// The cells that hold the centres of the squares that may contain (x, z).
bool CoverCentresAround(float x, float z, double reach, CellIndex::Span* span) {
  const double rx = reach + Slack(x);
  const double rz = reach + Slack(z);
  return CellIndex::Cover(x - rx, x + rx, z - rz, z + rz, span);
}

// Subtracts in double, so the distance is not rounded to a float before it is compared with a
// reach or a jump threshold.
double Distance(float a, float b) { return std::fabs(static_cast<double>(a) - b); }

}  // namespace

// With range 0 the minimum equals the maximum and no point passes. Insert and Remove depend on
// that empty square.
bool IsInRect(float x, float z, float minX, float maxX, float minZ, float maxZ) {
  return minX < x && x < maxX && minZ < z && z < maxZ;
}

RangeTriggerNode::RangeTriggerNode(RangeTrigger* trigger, bool isUpper)
    : RangeListNode(TYPE_TRIGGER, isUpper ? TIE_UPPER : TIE_LOWER) {
  SetGroup(trigger);
}

// The key changes as soon as the centre or m_range does, while the node's place in the list stays
// behind. That is why callers work out the old key themselves and pass it to Shuffle.
float RangeTriggerNode::X() const {
  const RangeTrigger* trigger = GetGroup();
  const float c = trigger->m_central->X();
  return IsUpper() ? RangeTrigger::High(c, trigger->m_range)
                   : RangeTrigger::Low(c, trigger->m_range);
}

float RangeTriggerNode::Z() const {
  const RangeTrigger* trigger = GetGroup();
  const float c = trigger->m_central->Z();
  return IsUpper() ? RangeTrigger::High(c, trigger->m_range)
                   : RangeTrigger::Low(c, trigger->m_range);
}

void RangeTriggerNode::TakeKeys() {
  const RangeTrigger* trigger = GetGroup();
  const float cx = trigger->m_central->GetShuffledX();
  const float cz = trigger->m_central->GetShuffledZ();
  const float r = trigger->m_range;
  if (IsUpper()) {
    SetShuffledKeys(RangeTrigger::High(cx, r), RangeTrigger::High(cz, r));
  } else {
    SetShuffledKeys(RangeTrigger::Low(cx, r), RangeTrigger::Low(cz, r));
  }
  assert(GetShuffledX() == X() && GetShuffledZ() == Z());
}

void RangeTriggerNode::OnCrossX(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) {
  HandleCrossing(other, moverIsEntity, oldX, oldZ);
}

void RangeTriggerNode::OnCrossZ(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) {
  HandleCrossing(other, moverIsEntity, oldX, oldZ);
}

// Passing a bound on one axis does not settle anything by itself, so both axes are tested before
// and after. With a square of 90..110 on both axes, an entity at z = 200 going from x = 80 to x =
// 100 passes the lower X bound, but both tests are false and nothing is reported.
void RangeTriggerNode::HandleCrossing(RangeListNode* other, bool moverIsEntity, float oldX,
                                      float oldZ) {
  RangeTrigger* trigger = GetGroup();
  // The centre is the one entity node of the trigger's group.
  if (other->GetGroup() == trigger) return;
  // The entity's keys as the walk compares them; when it is the mover, this square stands still,
  // so the keys of its bounds are its edges.
  const float x = other->GetShuffledX();
  const float z = other->GetShuffledZ();
  const bool before =
      moverIsEntity ? trigger->IsInsideBounds(oldX, oldZ) : trigger->WasInside(x, z);
  const bool after = moverIsEntity ? trigger->IsInsideBounds(x, z) : trigger->IsInside(x, z);
  if (!before && after) {
    trigger->OnEnter(other);
  } else if (before && !after) {
    trigger->OnLeave(other);
  }
}

// The range starts at 0 and m_oldRange carries the requested one until Insert opens the square to
// it.
RangeTrigger::RangeTrigger(RangeListNode* central, float range)
    : m_central(central),
      m_range(0.0f),
      m_oldRange(range),
      m_wasMinX(0.0f),
      m_wasMaxX(0.0f),
      m_wasMinZ(0.0f),
      m_wasMaxZ(0.0f),
      m_upper(this, true),
      m_lower(this, false) {}

RangeTrigger::~RangeTrigger() = default;

void RangeTrigger::Insert() {
  // Both successors are read before anything is linked, because the lower bound has to land
  // directly behind the centre. A centre without a successor in either list leaves the trigger
  // unlinked.
  RangeListNode* nextXNode = m_central->GetNextX();
  RangeListNode* nextZNode = m_central->GetNextZ();
  assert(nextXNode && nextZNode);
  if (!nextXNode || !nextZNode || !MayChangeRangeList()) return;
  // The group is set before the bounds go in, so that HandleCrossing already recognises the centre
  // as its own and skips it.
  m_central->SetGroup(this);
  ShowInCells();
  // Range 0 puts both bounds on the centre's keys, where the upper bound goes first.
  m_upper.InsertBeforeX(m_central);
  m_upper.InsertBeforeZ(m_central);
  m_lower.InsertBeforeX(nextXNode);
  m_lower.InsertBeforeZ(nextZNode);
  // Other nodes on the centre's keys: settle the bounds among them; the empty square reports
  // nothing.
  const float cx = m_central->X();
  const float cz = m_central->Z();
  RememberSquare(cx, cz, 0.0f);
  m_upper.Shuffle(cx, cz);
  m_lower.Shuffle(cx, cz);
  OrderGroup();
  // The argument is passed by value, so ChangeRange can overwrite m_oldRange with 0 and still open
  // to the requested range.
  SetRange(m_oldRange);
}

void RangeTrigger::Remove() {
  // Shrinking to 0 makes every entity inside fail the new test, which produces the leave reports
  // while the bounds are still linked.
  ChangeRange(0.0f, false);
  UnlinkBounds();
}

void RangeTrigger::UnlinkBounds() {
  m_lower.Remove();
  m_upper.Remove();
  m_central->SetGroup(nullptr);
  // The cell entry must lose the group too, since CollectCrossingsOf takes an entry with a group
  // for a live trigger.
  ShowInCells();
}

void RangeTrigger::WarmFor(RangeListNode*) {}

void RangeTrigger::Withdraw() {
  if (!MayChangeRangeList()) return;
  RangeList* list = m_central->GetList();
  const float cx = m_central->X();
  const float cz = m_central->Z();
  const float minX = Low(cx, m_range), maxX = High(cx, m_range);
  const float minZ = Low(cz, m_range), maxZ = High(cz, m_range);
  CellIndex::Span span;
  if (!list || !CellIndex::Cover(minX, maxX, minZ, maxZ, &span)) {
    Remove();
    return;
  }
  // Copied out, so that nothing the reports do can reach the cells' collection.
  std::vector<RangeListNode*> inside;
  for (const CellIndex::Entry& e : list->GetCells().Collect(span, span)) {
    if (e.node != m_central && IsInRect(e.x, e.z, minX, maxX, minZ, maxZ)) inside.push_back(e.node);
  }
  // The reports run before the range drops, so GetRange still returns the full range in OnLeave.
  // During Remove it already returns 0.
  RangeListNode::RunAsCrossingReports([&] {
    InWarmRuns(
        inside.size(), [&](std::size_t i) { WarmFor(inside[i]); },
        [&](std::size_t i) { OnLeave(inside[i]); });
  });
  // Empty now: the square shuts without a walk.
  list->ChangeRange(m_range, 0.0f);
  // The former range stays in m_oldRange, which is the range a later Insert would open to.
  m_oldRange = m_range;
  m_range = 0.0f;
  UnlinkBounds();
}

// Cell entries hold copies of the group and range, and CollectCrossingsOf decides from those
// copies. Each change to either must therefore be followed by this call.
void RangeTrigger::ShowInCells() {
  if (RangeList* list = m_central->GetList()) list->GetCells().Refresh(m_central);
}

void RangeTrigger::SetRange(float range) { ChangeRange(range, true); }

void RangeTrigger::ChangeRange(float range, bool rest) {
  // Nothing has been touched yet, so a refused call leaves the range, the cells and the lists as
  // they were.
  if (!MayChangeRangeList()) return;
  m_oldRange = m_range;
  m_range = range;
  RangeList* list = m_central->GetList();
  if (list) list->ChangeRange(m_oldRange, m_range);
  ShowInCells();
  const float cx = m_central->X();
  const float cz = m_central->Z();
  // Taken with the old range while m_range is already the new one. With the centre at 100 on both
  // axes and the range going from 10 to 25, an entity at (80, 100) is outside the remembered
  // 90..110 but inside 75..125, so it enters.
  RememberSquare(cx, cz, m_oldRange);
  JumpCrossings* crossings = list ? list->GetSquareCrossings() : nullptr;
  if (list && list->Jumps(Distance(m_range, m_oldRange)) && CollectCrossingsOfSquare(crossings)) {
    const RangeListNode::Jump jumps[] = {
        {&m_lower, Low(cx, m_oldRange), Low(cz, m_oldRange), crossings},
        {&m_upper, High(cx, m_oldRange), High(cz, m_oldRange), crossings}};
    RangeListNode::ShuffleAmong(jumps, 2, rest);
  } else {
    m_lower.Shuffle(Low(cx, m_oldRange), Low(cz, m_oldRange));
    m_upper.Shuffle(High(cx, m_oldRange), High(cz, m_oldRange));
  }
  if (rest) OrderGroup();
  // During the reports the two ranges differ; from here on they agree again.
  m_oldRange = m_range;
}

// The centre's X() and Z() must already give the new place while the lists still hold the old
// order. The centre must be linked, as its list is used without a null check.
void RangeTrigger::Move(float oldCentreX, float oldCentreZ) {
  if (!MayChangeRangeList()) return;
  RememberSquare(oldCentreX, oldCentreZ, m_range);
  // The longer axis decides: a move from (0, 0) to (3, 40) counts as 40.
  const double moved =
      std::max(Distance(m_central->X(), oldCentreX), Distance(m_central->Z(), oldCentreZ));
  RangeList* list = m_central->GetList();
  // Two collections are needed at once: other squares that the centre enters or leaves, and
  // entities that this square gains or loses.
  JumpCrossings* ofCentre = list->GetNodeCrossings();
  JumpCrossings* ofSquare = list->GetSquareCrossings();
  if (list->Jumps(moved) && CollectCrossingsOf(m_central, oldCentreX, oldCentreZ, ofCentre) &&
      CollectCrossingsOfSquare(ofSquare)) {
    const RangeListNode::Jump jumps[] = {
        {m_central, oldCentreX, oldCentreZ, ofCentre},
        {&m_lower, Low(oldCentreX, m_range), Low(oldCentreZ, m_range), ofSquare},
        {&m_upper, High(oldCentreX, m_range), High(oldCentreZ, m_range), ofSquare}};
    RangeListNode::ShuffleAmong(jumps, 3, true);
  } else {
    const bool upX = m_central->X() > oldCentreX;
    const bool upZ = m_central->Z() > oldCentreZ;
    m_central->PrefetchNeighbours(upX, upZ);
    m_lower.PrefetchNeighbours(upX, upZ);
    m_upper.PrefetchNeighbours(upX, upZ);
    // The centre goes first because TakeKeys builds the bounds' keys from its shuffled keys; in
    // the other order they would be stale and the assert there would fail.
    m_central->Shuffle(oldCentreX, oldCentreZ);
    m_lower.Shuffle(Low(oldCentreX, m_range), Low(oldCentreZ, m_range));
    m_upper.Shuffle(High(oldCentreX, m_range), High(oldCentreZ, m_range));
  }
  OrderGroup();
}

void RangeTrigger::ShuffleEntity(RangeListNode* node, float oldX, float oldZ) {
  const double moved = std::max(Distance(node->X(), oldX), Distance(node->Z(), oldZ));
  JumpCrossings* crossings = node->GetList()->GetNodeCrossings();
  if (node->GetList()->Jumps(moved) && CollectCrossingsOf(node, oldX, oldZ, crossings)) {
    node->ShuffleAmong(oldX, oldZ, crossings);
  } else {
    node->Shuffle(oldX, oldZ);
  }
}

// The search reaches as far as the list's maximum range, so that range must never be smaller than
// that of a trigger in the list, or its crossing would be missed.
bool RangeTrigger::CollectCrossingsOf(RangeListNode* node, float oldX, float oldZ,
                                      JumpCrossings* crossings) {
  crossings->Clear();
  RangeList* list = node->GetList();
  const float x = node->X();
  const float z = node->Z();
  const double reach = list->GetMaxRange();
  CellIndex::Span before, after;
  if (!CoverCentresAround(oldX, oldZ, reach, &before) || !CoverCentresAround(x, z, reach, &after)) {
    return false;
  }
  const double reachOldX = reach + Slack(oldX), reachOldZ = reach + Slack(oldZ);
  const double reachX = reach + Slack(x), reachZ = reach + Slack(z);
  for (const CellIndex::Entry& e : list->GetCells().Collect(before, after)) {
    RangeTrigger* trigger = e.group;
    if (!trigger || e.node == node) continue;
    // A centre out of reach of both places holds neither.
    const float cx = e.x;
    const float cz = e.z;
    if (!(Distance(cx, oldX) <= reachOldX && Distance(cz, oldZ) <= reachOldZ) &&
        !(Distance(cx, x) <= reachX && Distance(cz, z) <= reachZ)) {
      continue;
    }
    assert(trigger == e.node->GetGroup() && e.range == trigger->m_range);
    // As HandleCrossing decides for this node as the mover, from the centre's keys, of which the
    // keys of a still square's bounds are made.
    const float r = e.range;
    auto holds = [&](float px, float pz) {
      return IsInRect(px, pz, Low(cx, r), High(cx, r), Low(cz, r), High(cz, r));
    };
    const bool holdsNow = holds(x, z);
    // Equal answers mean no report, even when the node jumped right across. For a square of
    // 90..110, going from x = 80 to x = 120 is outside both times.
    if (holds(oldX, oldZ) != holdsNow) {
      crossings->Add(&trigger->m_lower, Low(cx, r), Low(cz, r), RangeListNode::TIE_LOWER,
                     {trigger, node, holdsNow});
      // The upper bound is added as a second place for the same crossing, with no report of its
      // own.
      crossings->AddAlso(&trigger->m_upper, High(cx, r), High(cz, r), RangeListNode::TIE_UPPER);
    }
  }
  return true;
}

// RememberSquare must have run and m_range must be the new range, since the two squares compared
// here come from those.
bool RangeTrigger::CollectCrossingsOfSquare(JumpCrossings* crossings) {
  crossings->Clear();
  const float cx = m_central->X();
  const float cz = m_central->Z();
  const float minX = Low(cx, m_range), maxX = High(cx, m_range);
  const float minZ = Low(cz, m_range), maxZ = High(cz, m_range);
  CellIndex::Span before, after;
  if (!CellIndex::Cover(m_wasMinX, m_wasMaxX, m_wasMinZ, m_wasMaxZ, &before) ||
      !CellIndex::Cover(minX, maxX, minZ, maxZ, &after)) {
    return false;
  }
  for (const CellIndex::Entry& e : m_central->GetList()->GetCells().Collect(before, after)) {
    // As HandleCrossing decides for a bound as the mover.
    if (e.node == m_central) continue;
    const bool insideNow = IsInRect(e.x, e.z, minX, maxX, minZ, maxZ);
    if (WasInside(e.x, e.z) != insideNow) {
      crossings->Add(e.node, e.x, e.z, RangeListNode::TIE_ENTITY, {this, e.node, insideNow});
    }
  }
  return true;
}

void RangeTrigger::OrderGroup() {
  RangeListNode* const members[] = {&m_lower, m_central, &m_upper};
  // The second pass gives the lower bound and the centre another turn after the upper bound has
  // been placed.
  for (int pass = 0; pass < 2; ++pass) {
    for (RangeListNode* n : members) {
      n->OrderGroupX();
      n->OrderGroupZ();
    }
  }
}

bool RangeTrigger::IsInside(float x, float z) const {
  // The bounds' keys, from one reading of the centre.
  const float cx = m_central->X();
  const float cz = m_central->Z();
  return IsInRect(x, z, Low(cx, m_range), High(cx, m_range), Low(cz, m_range), High(cz, m_range));
}

bool RangeTrigger::IsInside(const RangeListNode* node) const {
  return IsInside(node->X(), node->Z());
}

bool RangeTrigger::IsInsideBounds(float x, float z) const {
  return IsInRect(x, z, m_lower.GetShuffledX(), m_upper.GetShuffledX(), m_lower.GetShuffledZ(),
                  m_upper.GetShuffledZ());
}

// The bounds shuffle one after the other, so partway through their keys mix the old and new
// squares. This copy stays fixed for the whole change and must be taken before the first shuffle.
void RangeTrigger::RememberSquare(float centreX, float centreZ, float range) {
  m_wasMinX = Low(centreX, range);
  m_wasMaxX = High(centreX, range);
  m_wasMinZ = Low(centreZ, range);
  m_wasMaxZ = High(centreZ, range);
}

bool RangeTrigger::WasInside(float x, float z) const {
  return IsInRect(x, z, m_wasMinX, m_wasMaxX, m_wasMinZ, m_wasMaxZ);
}

}  // namespace Brask
