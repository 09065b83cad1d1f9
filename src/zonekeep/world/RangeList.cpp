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
      m_tieRank(tieRank),
      m_group(nullptr) {}

RangeListNode::~RangeListNode() = default;

void RangeListNode::OnCrossX(RangeListNode*, bool, float, float) {}
void RangeListNode::OnCrossZ(RangeListNode*, bool, float, float) {}

std::string RangeListNode::ToString() const {
  std::ostringstream out;
  out << "{" << X() << ", " << Z() << "}";
  return out.str();
}

bool MayChangeRangeList() {
  assert(!RangeListNode::IsWalking() && "changed from a crossing report");
  return !RangeListNode::IsWalking();
}

void RangeListNode::Remove() {
  if (!MayChangeRangeList()) return;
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

bool RangeListNode::Before(const Axis& axis, const RangeListNode* a, const RangeListNode* b) {
  return Before((a->*axis.key)(), a->m_tieRank, (b->*axis.key)(), b->m_tieRank);
}

RangeListNode* RangeListNode::Neighbour(const Axis& axis, bool up) const {
  RangeListNode* RangeListNode::*step = up ? axis.next : axis.prev;
  RangeListNode* n = this->*step;
  while (n && SameGroup(n)) n = n->*step;
  return n;
}

void RangeListNode::ShuffleOn(const Axis& axis, float oldKey, float oldX, float oldZ) {
  if (!MayChangeRangeList()) return;
  const float key = (this->*axis.key)();
  const double moved = static_cast<double>(key) - static_cast<double>(oldKey);
  // A change within the tolerance walks only when it left the node out of order (a tie).
  RangeListNode* next = Neighbour(axis, true);
  RangeListNode* prev = Neighbour(axis, false);
  if (moved > kTolerance || (next->m_type != TYPE_TERMINATOR && Before(axis, next, this))) {
    Walk(axis, true, key, oldX, oldZ);
  } else if (moved < -kTolerance || (prev->m_type != TYPE_TERMINATOR && Before(axis, this, prev))) {
    Walk(axis, false, key, oldX, oldZ);
  }
}

void RangeListNode::Walk(const Axis& axis, bool up, float key, float oldX, float oldZ) {
  RangeListNode* RangeListNode::*step = up ? axis.next : axis.prev;
  RangeListNode* target = nullptr;
  s_walking = true;
  for (RangeListNode* q = this->*step; q; q = q->*step) {
    // The other nodes of this node's group move in the same operation; it orders them after.
    if (SameGroup(q)) continue;
    if (q->m_type == TYPE_TERMINATOR) {
      if (!target) target = q;
      break;
    }
    const float k = (q->*axis.key)();
    // Whether this node belongs beyond q in the direction of the walk.
    const bool passed = up ? Before(k, q->m_tieRank, key, m_tieRank)
                           : Before(key, m_tieRank, k, q->m_tieRank);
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

void RangeListNode::OrderGroupX() { OrderGroupOn(kAxisX); }
void RangeListNode::OrderGroupZ() { OrderGroupOn(kAxisZ); }

void RangeListNode::OrderGroupOn(const Axis& axis) {
  // Each node stands right among the others, so members of a group that are out of order with
  // each other have nothing else between them: moving past group members only is enough.
  for (RangeListNode* next = this->*axis.next; next && SameGroup(next) && Before(axis, next, this);
       next = this->*axis.next) {
    (this->*axis.unlink)();
    (this->*axis.insertBefore)(next->*axis.next);
  }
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
  if (!MayChangeRangeList()) return;
  node->InsertBeforeX(&m_tail);
  node->InsertBeforeZ(&m_tail);
}

}  // namespace Brask
