#include "RangeTrigger.h"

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
      m_lower(this, false) {
  m_upper.SetGroup(this);
  m_lower.SetGroup(this);
}

RangeTrigger::~RangeTrigger() = default;

void RangeTrigger::Insert() {
  RangeListNode* nextXNode = m_central->GetNextX();
  RangeListNode* nextZNode = m_central->GetNextZ();
  assert(nextXNode && nextZNode);
  if (!nextXNode || !nextZNode || !MayChangeRangeList()) return;
  m_central->SetGroup(this);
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
  OrderGroup();
  SetRange(m_oldRange);
}

void RangeTrigger::Remove() {
  SetRange(0.0f);
  m_lower.Remove();
  m_upper.Remove();
  m_central->SetGroup(nullptr);
}

void RangeTrigger::SetRange(float range) {
  m_oldRange = m_range;
  m_range = range;
  const float cx = m_central->X();
  const float cz = m_central->Z();
  RememberSquare(cx, cz, m_oldRange);
  m_lower.Shuffle(Low(cx, m_oldRange), Low(cz, m_oldRange));
  m_upper.Shuffle(High(cx, m_oldRange), High(cz, m_oldRange));
  OrderGroup();
  m_oldRange = m_range;
}

void RangeTrigger::Move(float oldCentreX, float oldCentreZ) {
  RememberSquare(oldCentreX, oldCentreZ, m_range);
  m_central->Shuffle(oldCentreX, oldCentreZ);
  m_lower.Shuffle(Low(oldCentreX, m_range), Low(oldCentreZ, m_range));
  m_upper.Shuffle(High(oldCentreX, m_range), High(oldCentreZ, m_range));
  OrderGroup();
}

void RangeTrigger::OrderGroup() {
  RangeListNode* const members[] = {&m_lower, m_central, &m_upper};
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
