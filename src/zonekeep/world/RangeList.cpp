#include "RangeList.h"

#include <cassert>
#include <sstream>

namespace Brask {

// One of the two sorted lists: its links, its key and its crossing report.
struct RangeListNode::Axis {
  RangeListNode* RangeListNode::*next;
  RangeListNode* RangeListNode::*prev;
  float (RangeListNode::*key)() const;
  void (RangeListNode::*cross)(RangeListNode*, bool, float, float);
  void (RangeListNode::*unlink)();
  void (RangeListNode::*insertBefore)(RangeListNode*);
};

const RangeListNode::Axis RangeListNode::kAxisX = {
    &RangeListNode::m_nextX, &RangeListNode::m_prevX,       &RangeListNode::X,
    &RangeListNode::OnCrossX, &RangeListNode::RemoveX,      &RangeListNode::InsertBeforeX};
const RangeListNode::Axis RangeListNode::kAxisZ = {
    &RangeListNode::m_nextZ, &RangeListNode::m_prevZ,       &RangeListNode::Z,
    &RangeListNode::OnCrossZ, &RangeListNode::RemoveZ,      &RangeListNode::InsertBeforeZ};

bool RangeListNode::s_walking = false;

RangeListNode::RangeListNode(int type, int tieRank)
    : m_nextX(nullptr),
      m_prevX(nullptr),
      m_nextZ(nullptr),
      m_prevZ(nullptr),
      m_type(type),
      m_tieRank(tieRank) {}

RangeListNode::~RangeListNode() = default;

void RangeListNode::OnCrossX(RangeListNode*, bool, float, float) {}
void RangeListNode::OnCrossZ(RangeListNode*, bool, float, float) {}

std::string RangeListNode::ToString() const {
  std::ostringstream out;
  out << "{" << X() << ", " << Z() << "}";
  return out.str();
}

void RangeListNode::Remove() {
  assert(!s_walking && "range list changed from a crossing report");
  if (s_walking) return;
  RemoveX();
  RemoveZ();
}

void RangeListNode::RemoveX() {
  if (m_nextX) m_nextX->m_prevX = m_prevX;
  if (m_prevX) m_prevX->m_nextX = m_nextX;
}

void RangeListNode::RemoveZ() {
  if (m_nextZ) m_nextZ->m_prevZ = m_prevZ;
  if (m_prevZ) m_prevZ->m_nextZ = m_nextZ;
}

void RangeListNode::InsertBeforeX(RangeListNode* p) {
  m_prevX = p->m_prevX;
  m_nextX = p;
  if (m_prevX) m_prevX->m_nextX = this;
  p->m_prevX = this;
}

void RangeListNode::InsertBeforeZ(RangeListNode* p) {
  m_prevZ = p->m_prevZ;
  m_nextZ = p;
  if (m_prevZ) m_prevZ->m_nextZ = this;
  p->m_prevZ = this;
}

void RangeListNode::Shuffle(float oldX, float oldZ) {
  ShuffleX(oldX, oldZ);
  ShuffleZ(oldX, oldZ);
}

void RangeListNode::ShuffleX(float oldX, float oldZ) {
  assert(m_nextX && m_prevX);
  if (!m_nextX || !m_prevX) return;
  ShuffleOn(kAxisX, oldX, oldX, oldZ);
}

void RangeListNode::ShuffleZ(float oldX, float oldZ) {
  assert(m_nextZ && m_prevZ);
  if (!m_nextZ || !m_prevZ) return;
  ShuffleOn(kAxisZ, oldZ, oldX, oldZ);
}

void RangeListNode::ShuffleOn(const Axis& axis, float oldKey, float oldX, float oldZ) {
  assert(!s_walking && "range list changed from a crossing report");
  if (s_walking) return;
  const float key = (this->*axis.key)();
  const double moved = static_cast<double>(key) - static_cast<double>(oldKey);
  // A change within the tolerance walks only when it left the node out of order (a tie).
  RangeListNode* next = this->*axis.next;
  RangeListNode* prev = this->*axis.prev;
  const bool nextBelow = next->m_type != TYPE_TERMINATOR &&
                         ((next->*axis.key)() < key ||
                          ((next->*axis.key)() == key && next->m_tieRank < m_tieRank));
  const bool prevAbove = prev->m_type != TYPE_TERMINATOR &&
                         (key < (prev->*axis.key)() ||
                          ((prev->*axis.key)() == key && m_tieRank < prev->m_tieRank));
  if (moved > kTolerance || nextBelow) {
    Walk(axis, true, key, oldX, oldZ);
  } else if (moved < -kTolerance || prevAbove) {
    Walk(axis, false, key, oldX, oldZ);
  }
}

void RangeListNode::Walk(const Axis& axis, bool up, float key, float oldX, float oldZ) {
  RangeListNode* RangeListNode::*step = up ? axis.next : axis.prev;
  RangeListNode* target = nullptr;
  s_walking = true;
  for (RangeListNode* q = this->*step; q; q = q->*step) {
    if (q->m_type == TYPE_TERMINATOR) {
      if (!target) target = q;
      break;
    }
    const float k = (q->*axis.key)();
    // Whether this node belongs beyond q in the direction of the walk.
    const bool passed = up ? (k < key || (k == key && q->m_tieRank < m_tieRank))
                           : (key < k || (k == key && m_tieRank < q->m_tieRank));
    if (!passed) {
      if (!target) target = q;
      const double gap = static_cast<double>(k) - static_cast<double>(key);
      if (up ? gap > kTolerance : gap < -kTolerance) break;
    }
    Report(axis, q, oldX, oldZ);
  }
  s_walking = false;
  // Come to rest next to the target, on the near side.
  if (!target || target->*(up ? axis.prev : axis.next) == this) return;
  (this->*axis.unlink)();
  (this->*axis.insertBefore)(up ? target : target->*axis.next);
}

void RangeListNode::Report(const Axis& axis, RangeListNode* q, float oldX, float oldZ) {
  if (m_type == TYPE_ENTITY && q->m_type == TYPE_TRIGGER) {
    (q->*axis.cross)(this, true, oldX, oldZ);
  } else if (m_type == TYPE_TRIGGER && q->m_type == TYPE_ENTITY) {
    (this->*axis.cross)(q, false, oldX, oldZ);
  }
}

RangeListTerminator::RangeListTerminator(bool isHead)
    : RangeListNode(TYPE_TERMINATOR, TIE_ENTITY), m_isHead(isHead) {}

float RangeListTerminator::X() const { return m_isHead ? -kRangeListEnd : kRangeListEnd; }
float RangeListTerminator::Z() const { return X(); }
std::string RangeListTerminator::ToString() const { return m_isHead ? "Head" : "Tail"; }

RangeList::RangeList() : m_head(true), m_tail(false) {
  m_head.SetNextX(&m_tail);
  m_head.SetNextZ(&m_tail);
  m_tail.SetPrevX(&m_head);
  m_tail.SetPrevZ(&m_head);
}

void RangeList::Add(RangeListNode* node) {
  assert(!RangeListNode::IsWalking() && "range list changed from a crossing report");
  if (RangeListNode::IsWalking()) return;
  node->InsertBeforeX(&m_tail);
  node->InsertBeforeZ(&m_tail);
}

}  // namespace Brask
