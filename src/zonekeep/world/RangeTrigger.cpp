#include "RangeTrigger.h"

#include <algorithm>
#include <cassert>

namespace Brask {

bool IsInRect(float x, float z, float minX, float maxX, float minZ, float maxZ) {
  return minX < x && x < maxX && minZ < z && z < maxZ;
}

RangeTriggerNode::RangeTriggerNode(RangeTrigger* trigger, bool isUpper)
    : RangeListNode(TYPE_TRIGGER, isUpper ? TIE_UPPER : TIE_LOWER),
      m_trigger(trigger),
      m_isUpper(isUpper) {}

float RangeTriggerNode::X() const {
  const float c = m_trigger->m_central->X();
  return m_isUpper ? RangeTrigger::High(c, m_trigger->m_range)
                   : RangeTrigger::Low(c, m_trigger->m_range);
}

float RangeTriggerNode::Z() const {
  const float c = m_trigger->m_central->Z();
  return m_isUpper ? RangeTrigger::High(c, m_trigger->m_range)
                   : RangeTrigger::Low(c, m_trigger->m_range);
}

void RangeTriggerNode::OnCrossX(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) {
  HandleCrossing(other, moverIsEntity, oldX, oldZ);
}

void RangeTriggerNode::OnCrossZ(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) {
  HandleCrossing(other, moverIsEntity, oldX, oldZ);
}

void RangeTriggerNode::HandleCrossing(RangeListNode* other, bool moverIsEntity, float oldX,
                                      float oldZ) {
  if (other == m_trigger->m_central) return;
  const bool before =
      moverIsEntity ? m_trigger->IsInside(oldX, oldZ) : m_trigger->WasInside(other->X(), other->Z());
  const bool after = m_trigger->IsInside(other);
  if (!before && after) {
    m_trigger->OnEnter(other);
  } else if (before && !after) {
    m_trigger->OnLeave(other);
  }
}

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
  RangeListNode* nextXNode = m_central->GetNextX();
  RangeListNode* nextZNode = m_central->GetNextZ();
  assert(nextXNode && nextZNode);
  assert(!RangeListNode::IsWalking() && "range list changed from a crossing report");
  if (!nextXNode || !nextZNode || RangeListNode::IsWalking()) return;
  // Range 0 puts both bounds on the centre's keys, where the upper bound goes first.
  m_upper.InsertBeforeX(m_central);
  m_upper.InsertBeforeZ(m_central);
  m_lower.InsertBeforeX(nextXNode);
  m_lower.InsertBeforeZ(nextZNode);
  // Other nodes on the centre's keys: settle the bounds among them; the empty square reports nothing.
  const float cx = m_central->X();
  const float cz = m_central->Z();
  RememberSquare(cx, cz, 0.0f);
  m_upper.Shuffle(cx, cz);
  m_lower.Shuffle(cx, cz);
  SetRange(m_oldRange);
}

void RangeTrigger::Remove() {
  SetRange(0.0f);
  m_lower.Remove();
  m_upper.Remove();
}

void RangeTrigger::SetRange(float range) {
  m_oldRange = m_range;
  m_range = range;
  const float cx = m_central->X();
  const float cz = m_central->Z();
  RememberSquare(cx, cz, m_oldRange);
  // The bounds move apart or together, so neither can stand in the other's way.
  m_lower.Shuffle(Low(cx, m_oldRange), Low(cz, m_oldRange));
  m_upper.Shuffle(High(cx, m_oldRange), High(cz, m_oldRange));
  m_oldRange = m_range;
}

void RangeTrigger::Move(float oldCentreX, float oldCentreZ) {
  RememberSquare(oldCentreX, oldCentreZ, m_range);
  MoveOn(true, oldCentreX, oldCentreZ);
  MoveOn(false, oldCentreX, oldCentreZ);
}

void RangeTrigger::MoveOn(bool axisX, float oldCentreX, float oldCentreZ) {
  struct Mover {
    RangeListNode* node;
    float oldX, oldZ;
    float oldKey;
  };
  const float r = m_range;
  Mover movers[3] = {
      {&m_lower, Low(oldCentreX, r), Low(oldCentreZ, r), 0.0f},
      {m_central, oldCentreX, oldCentreZ, 0.0f},
      {&m_upper, High(oldCentreX, r), High(oldCentreZ, r), 0.0f},
  };
  for (Mover& m : movers) m.oldKey = axisX ? m.oldX : m.oldZ;
  // Their order in the list before the move.
  std::sort(std::begin(movers), std::end(movers), [](const Mover& a, const Mover& b) {
    return a.oldKey < b.oldKey ||
           (a.oldKey == b.oldKey && a.node->GetTieRank() < b.node->GetTieRank());
  });
  // The node in front walks first, so no node meets one of its own that has not moved yet.
  const float newCentre = axisX ? m_central->X() : m_central->Z();
  const float oldCentre = axisX ? oldCentreX : oldCentreZ;
  if (newCentre > oldCentre) std::reverse(std::begin(movers), std::end(movers));
  for (const Mover& m : movers) {
    if (axisX) {
      m.node->ShuffleX(m.oldX, m.oldZ);
    } else {
      m.node->ShuffleZ(m.oldX, m.oldZ);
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
