#include "RangeList.h"

#include "RangeTrigger.h"
#include "WarmRuns.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <sstream>

namespace Brask {

// One of the two sorted lists: its links, its crossing report, and the index of its key and of
// its express links.
struct RangeListNode::Axis {
  int index;
  RangeListNode* RangeListNode::*next;
  RangeListNode* RangeListNode::*prev;
  void (RangeListNode::*cross)(RangeListNode*, bool, float, float);
  void (RangeListNode::*unlink)();
  void (RangeListNode::*insertBefore)(RangeListNode*);
};

const RangeListNode::Axis RangeListNode::kAxisX = {0,
                                                   &RangeListNode::m_nextX,
                                                   &RangeListNode::m_prevX,
                                                   &RangeListNode::OnCrossX,
                                                   &RangeListNode::RemoveX,
                                                   &RangeListNode::InsertBeforeX};
const RangeListNode::Axis RangeListNode::kAxisZ = {1,
                                                   &RangeListNode::m_nextZ,
                                                   &RangeListNode::m_prevZ,
                                                   &RangeListNode::OnCrossZ,
                                                   &RangeListNode::RemoveZ,
                                                   &RangeListNode::InsertBeforeZ};

bool RangeListNode::s_walking = false;

bool MayChangeRangeList() {
  assert(!RangeListNode::IsWalking() && "changed from a crossing report");
  return !RangeListNode::IsWalking();
}

void JumpCrossings::Clear() {
  m_crossings.clear();
  m_decisions.clear();
  m_told.clear();
}

void JumpCrossings::Add(RangeListNode* node, float x, float z, int rank, const Decision& decision) {
  m_decisions.push_back(decision);
  m_told.push_back(0);
  AddAlso(node, x, z, rank);
}

void JumpCrossings::AddAlso(RangeListNode* node, float x, float z, int rank) {
  const auto decision = static_cast<std::uint32_t>(m_decisions.size() - 1);
  m_crossings.push_back({node, {x, z}, decision, static_cast<std::int8_t>(rank)});
}

void JumpCrossings::Tell(std::uint32_t decision) {
  if (m_told[decision]) return;
  m_told[decision] = 1;
  const Decision& d = m_decisions[decision];
  if (d.enters) {
    d.trigger->OnEnter(d.entity);
  } else {
    d.trigger->OnLeave(d.entity);
  }
}

RangeListNode::RangeListNode(int type, int tieRank)
    : m_nextX(nullptr),
      m_prevX(nullptr),
      m_nextZ(nullptr),
      m_prevZ(nullptr),
      m_keys{0.0f, 0.0f},
      m_group(nullptr),
      m_type(static_cast<std::int8_t>(type)),
      m_tieRank(static_cast<std::int8_t>(tieRank)),
      m_height(static_cast<std::int8_t>(type == TYPE_TERMINATOR ? kTowerLevels : DrawHeight())),
      m_linked(false),
      m_mark(0),
      m_level1{},
      m_tower(m_height > 1 ? new TowerLinks[m_height - 1]() : nullptr),
      m_cellEntry(nullptr) {}

RangeListNode::~RangeListNode() = default;

int RangeListNode::DrawHeight() {
  // splitmix64 over a counter: the same heights in every run, so that runs repeat exactly.
  static std::uint64_t counter = 0;
  std::uint64_t z = (counter += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  int height = 0;
  while (height < kTowerLevels - 1 && (z & kTowerMask) == 0) {
    ++height;
    z >>= kTowerBits;
  }
  return height;
}

void RangeListNode::OnCrossX(RangeListNode*, bool, float, float) {}
void RangeListNode::OnCrossZ(RangeListNode*, bool, float, float) {}

std::string RangeListNode::ToString() const {
  std::ostringstream out;
  out << "{" << X() << ", " << Z() << "}";
  return out.str();
}

void RangeListNode::LinkTower(int axis, int levels) {
  RangeListNode* pred = PrevAt(axis, 0);
  for (int level = 1; level <= std::min<int>(m_height, levels); ++level) {
    // The nearest node before this one that stands this high, back along the level below.
    while (pred->m_height < level) pred = pred->PrevAt(axis, level - 1);
    LinkAfter(axis, level, pred);
  }
}

void RangeListNode::UnlinkTower(int axis, int levels) {
  for (int level = 1; level <= std::min<int>(m_height, levels); ++level) {
    RangeListNode*& prev = PrevAt(axis, level);
    RangeListNode*& next = NextAt(axis, level);
    if (prev) prev->NextAt(axis, level) = next;
    if (next) next->PrevAt(axis, level) = prev;
    prev = nullptr;
    next = nullptr;
  }
}

void RangeListNode::Remove() {
  if (!MayChangeRangeList()) return;
  if (m_cellEntry) RangeList::Instance()->m_cells.Remove(this);
  RemoveX();
  RemoveZ();
}

void RangeListNode::RemoveX() {
  UnlinkTower(kAxisX.index);
  if (m_nextX) m_nextX->m_prevX = m_prevX;
  if (m_prevX) m_prevX->m_nextX = m_nextX;
}

void RangeListNode::RemoveZ() {
  UnlinkTower(kAxisZ.index);
  if (m_nextZ) m_nextZ->m_prevZ = m_prevZ;
  if (m_prevZ) m_prevZ->m_nextZ = m_nextZ;
}

void RangeListNode::InsertBeforeX(RangeListNode* p) {
  m_prevX = p->m_prevX;
  m_nextX = p;
  if (m_prevX) m_prevX->m_nextX = this;
  p->m_prevX = this;
  m_linked = true;
  LinkTower(kAxisX.index);
}

void RangeListNode::InsertBeforeZ(RangeListNode* p) {
  m_prevZ = p->m_prevZ;
  m_nextZ = p;
  if (m_prevZ) m_prevZ->m_nextZ = this;
  p->m_prevZ = this;
  m_linked = true;
  LinkTower(kAxisZ.index);
}

void RangeListNode::KeyChanged() {
  // Only entity nodes have cells; the type spares the others a read past their first line.
  if (m_type == TYPE_ENTITY && m_cellEntry) RangeList::Instance()->m_cells.Update(this);
}

void RangeListNode::Shuffle(float oldX, float oldZ) {
  assert(m_nextX && m_prevX);
  assert(m_nextZ && m_prevZ);
  if (!m_nextX || !m_prevX || !m_nextZ || !m_prevZ) return;
  ShuffleOn(kAxisX, oldX, oldX, oldZ);
  ShuffleOn(kAxisZ, oldZ, oldX, oldZ);
  KeyChanged();
}

void RangeListNode::ShuffleX(float oldX, float oldZ) {
  assert(m_nextX && m_prevX);
  if (!m_nextX || !m_prevX) return;
  ShuffleOn(kAxisX, oldX, oldX, oldZ);
  KeyChanged();
}

void RangeListNode::ShuffleZ(float oldX, float oldZ) {
  assert(m_nextZ && m_prevZ);
  if (!m_nextZ || !m_prevZ) return;
  ShuffleOn(kAxisZ, oldZ, oldX, oldZ);
  KeyChanged();
}

void RangeListNode::ShuffleAmong(float oldX, float oldZ, JumpCrossings* crossings) {
  const Jump jump = {this, oldX, oldZ, crossings};
  ShuffleAmong(&jump, 1, true);
}

void RangeListNode::ShuffleAmong(const Jump* jumps, int count, bool rest) {
  constexpr int kMaxJumps = 3;  // a trigger's group
  assert(count <= kMaxJumps);
  if (count > kMaxJumps || !MayChangeRangeList()) return;
  RangeListNode* landings[kMaxJumps][2] = {};
  LandingSearch searches[2 * kMaxJumps];
  int searching = 0;
  for (int i = 0; i < count; ++i) {
    RangeListNode* node = jumps[i].node;
    assert(node->m_nextX && node->m_prevX);
    assert(node->m_nextZ && node->m_prevZ);
    if (!node->m_nextX || !node->m_prevX || !node->m_nextZ || !node->m_prevZ) return;
    // In order: a bound takes its keys from its centre's, taken just before.
    node->TakeKeys();
    if (!rest) continue;
    const float old[2] = {jumps[i].oldX, jumps[i].oldZ};
    for (const Axis* axis : {&kAxisX, &kAxisZ}) {
      const double moved = static_cast<double>(node->Key(*axis)) - old[axis->index];
      // Within the tolerance the node walks instead.
      if (std::fabs(moved) > kTolerance) {
        node->StartLanding(*axis, moved > 0, &landings[i][axis->index], &searches[searching++]);
      }
    }
  }
  // The other members of a group are passed over wherever they stand, so no search depends on
  // where another jump of the group lands.
  FindLandings(searches, searching);
  for (int i = 0; i < count; ++i) {
    const Jump& j = jumps[i];
    j.node->JumpOn(kAxisX, j.oldX, j.oldX, j.oldZ, j.crossings, landings[i][0]);
    j.node->JumpOn(kAxisZ, j.oldZ, j.oldX, j.oldZ, j.crossings, landings[i][1]);
    j.node->KeyChanged();
  }
}

bool RangeListNode::Before(const Axis& axis, const RangeListNode* a, const RangeListNode* b) {
  return Before(a->Key(axis), a->m_tieRank, b->Key(axis), b->m_tieRank);
}

float RangeListNode::Key(const Axis& axis) const { return m_keys[axis.index]; }

void RangeListNode::TakeKeys() {
  m_keys[0] = X();
  m_keys[1] = Z();
}

RangeListNode* RangeListNode::Neighbour(const Axis& axis, bool up) const {
  RangeListNode* RangeListNode::*step = up ? axis.next : axis.prev;
  RangeListNode* n = this->*step;
  while (n && SameGroup(n)) n = n->*step;
  return n;
}

void RangeListNode::ShuffleOn(const Axis& axis, float oldKey, float oldX, float oldZ) {
  if (!MayChangeRangeList()) return;
  TakeKeys();
  const float key = Key(axis);
  const double moved = static_cast<double>(key) - static_cast<double>(oldKey);
  // A change within the tolerance walks only when it left the node out of order (a tie).
  if (moved > kTolerance) {
    Walk(axis, true, key, oldX, oldZ);
  } else if (moved < -kTolerance) {
    Walk(axis, false, key, oldX, oldZ);
  } else if (OutOfOrder(axis, true)) {
    Walk(axis, true, key, oldX, oldZ);
  } else if (OutOfOrder(axis, false)) {
    Walk(axis, false, key, oldX, oldZ);
  }
}

bool RangeListNode::OutOfOrder(const Axis& axis, bool up) const {
  const RangeListNode* n = Neighbour(axis, up);
  return n->m_type != TYPE_TERMINATOR && (up ? Before(axis, n, this) : Before(axis, this, n));
}

void RangeListNode::Walk(const Axis& axis, bool up, float key, float oldX, float oldZ) {
  RangeListNode* RangeListNode::*step = up ? axis.next : axis.prev;
  RangeListNode* target = nullptr;
  Passed passed;
  s_walking = true;
  for (RangeListNode* q = this->*step; q; q = q->*step) {
    // The next node is asked for before q's report, whose reads then wait alongside it.
    __builtin_prefetch(q->*step);
    // The other nodes of this node's group move in the same operation; it orders them after.
    if (SameGroup(q)) {
      if (!target) passed.Add(q);
      continue;
    }
    if (q->m_type == TYPE_TERMINATOR) {
      if (!target) target = q;
      break;
    }
    const float k = q->Key(axis);
    // Whether this node belongs beyond q in the direction of the walk.
    const bool beyond =
        up ? Before(k, q->m_tieRank, key, m_tieRank) : Before(key, m_tieRank, k, q->m_tieRank);
    if (beyond) {
      passed.Add(q);
    } else {
      if (!target) target = q;
      const double gap = static_cast<double>(k) - static_cast<double>(key);
      if (up ? gap > kTolerance : gap < -kTolerance) break;
    }
    Report(axis, q, oldX, oldZ);
  }
  s_walking = false;
  if (!target || target->*(up ? axis.prev : axis.next) == this) return;
  // Only the levels that hold a node passed change order, and on each the node comes to rest
  // next to the last of them, so no level is searched.
  const int levels = std::min<int>(m_height, passed.height);
  UnlinkTower(axis.index, levels);
  Relink(axis, up, target);
  for (int level = 1; level <= levels; ++level) {
    RangeListNode* last = passed.last[level];
    LinkAfter(axis.index, level, up ? last : last->PrevAt(axis.index, level));
  }
}

void RangeListNode::Passed::Add(RangeListNode* q) {
  for (int level = 1; level <= q->m_height; ++level) last[level] = q;
  height = std::max<int>(height, q->m_height);
}

void RangeListNode::ComeToRest(const Axis& axis, bool up, RangeListNode* target) {
  if (!target || target->*(up ? axis.prev : axis.next) == this) return;
  UnlinkTower(axis.index);
  Relink(axis, up, target);
  LinkTower(axis.index);
}

void RangeListNode::Relink(const Axis& axis, bool up, RangeListNode* target) {
  RangeListNode* before = up ? target : target->*axis.next;
  RangeListNode*& next = this->*axis.next;
  RangeListNode*& prev = this->*axis.prev;
  if (next) next->*axis.prev = prev;
  if (prev) prev->*axis.next = next;
  prev = before->*axis.prev;
  next = before;
  if (prev) prev->*axis.next = this;
  before->*axis.prev = this;
}

// The walk reports, in its order, every node it passes from the old place to the new one and
// those beyond that lie within the tolerance of the new key. With the list sorted, those are the
// nodes beyond the old place (by key and rank, which differ between a bound and an entity node)
// whose key is not beyond the new one by more than the tolerance, in the order of the list.
void RangeListNode::JumpOn(const Axis& axis, float oldKey, float oldX, float oldZ,
                           JumpCrossings* crossings, RangeListNode* landing) {
  if (!MayChangeRangeList()) return;
  const float key = Key(axis);
  const double moved = static_cast<double>(key) - static_cast<double>(oldKey);
  // Within the tolerance the walk passes at most nodes on its own key: walk.
  if (std::fabs(moved) <= kTolerance) {
    ShuffleOn(axis, oldKey, oldX, oldZ);
    return;
  }
  const bool up = moved > 0;
  std::vector<Passing>& passing = RangeList::Instance()->m_passing;
  passing.clear();
  for (const JumpCrossings::Crossing& c : crossings->GetCrossings()) {
    // Collectors never hand over a node of the mover's group.
    assert(!Moving(c.node));
    if (crossings->IsTold(c.decision)) continue;
    const float k = c.keys[axis.index];
    const int rank = c.rank;
    assert(k == c.node->Key(axis) && rank == c.node->m_tieRank);
    const double gap = static_cast<double>(k) - static_cast<double>(key);
    const bool reached = up ? Before(oldKey, m_tieRank, k, rank) && gap <= kTolerance
                            : Before(k, rank, oldKey, m_tieRank) && gap >= -kTolerance;
    if (reached) passing.push_back({k, rank, c.node, c.decision});
  }
  auto before = [](const Passing& a, const Passing& b) { return Before(a, b); };
  // A crowd on one spot is one run of ties, which the list orders alone.
  const bool oneRun = !passing.empty() && !before(passing.front(), passing.back()) &&
                      !before(passing.back(), passing.front()) &&
                      std::adjacent_find(passing.begin(), passing.end(), before) == passing.end();
  if (!oneRun) {
    SortPassing(&passing, &RangeList::Instance()->m_ordered);
    if (!up) std::reverse(passing.begin(), passing.end());
  }
  for (std::size_t first = 0; first < passing.size();) {
    std::size_t last = first + 1;
    while (last < passing.size() && passing[last].key == passing[first].key &&
           passing[last].rank == passing[first].rank) {
      ++last;
    }
    if (last - first > 1) OrderTies(axis, up, &passing[first], &passing[last - 1] + 1);
    first = last;
  }
  // A report starts from its trigger and its entity node; asking ahead for those of the reports
  // to come lets their waits overlap with this one's. A large jump also has each run of reports
  // read ahead what its trigger will touch.
  constexpr std::size_t kAhead = 4;
  auto decisionOf = [&](std::size_t i) -> const JumpCrossings::Decision& {
    return crossings->GetDecision(passing[i].decision);
  };
  s_walking = true;
  InWarmRuns(
      passing.size(),
      [&](std::size_t i) {
        const JumpCrossings::Decision& d = decisionOf(i);
        d.trigger->WarmFor(d.entity);
      },
      [&](std::size_t i) {
        if (i + kAhead < passing.size()) {
          const JumpCrossings::Decision& d = decisionOf(i + kAhead);
          d.trigger->PrefetchForReport();
          __builtin_prefetch(d.entity);
          __builtin_prefetch(reinterpret_cast<const char*>(d.entity) + 64);
        }
        crossings->Tell(passing[i].decision);
      });
  s_walking = false;
  if (landing) ComeToRest(axis, up, landing);
}

namespace {

// The list order as one integer: the key's bits made to sort as unsigned (both zeros alike), then
// the tie rank.
std::uint64_t OrderKey(float key, int rank) {
  const float k = key + 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &k, sizeof bits);
  bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
  return static_cast<std::uint64_t>(bits) << 2 | static_cast<std::uint32_t>(rank);
}

}  // namespace

void RangeListNode::SortPassing(std::vector<Passing>* passing, std::vector<Passing>* scratch) {
  // Below this many a comparison sort is quicker; a crowd's hundreds are sorted by digits.
  constexpr std::size_t kByDigits = 128;
  const std::size_t n = passing->size();
  if (n < kByDigits) {
    std::sort(passing->begin(), passing->end(),
              [](const Passing& a, const Passing& b) { return Before(a, b); });
    return;
  }
  constexpr int kDigitBits = 8;
  constexpr int kDigits = 5;  // the 34 bits of an order key
  scratch->resize(n);
  Passing* from = passing->data();
  Passing* to = scratch->data();
  for (int d = 0; d < kDigits; ++d) {
    const int shift = d * kDigitBits;
    auto digit = [shift](const Passing& p) {
      return static_cast<std::size_t>(OrderKey(p.key, p.rank) >> shift) & 0xFF;
    };
    std::size_t start[257] = {};
    for (std::size_t i = 0; i < n; ++i) ++start[digit(from[i]) + 1];
    // Nodes close together share their high digits: such a pass would change nothing.
    if (start[digit(from[0]) + 1] == n) continue;
    for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (std::size_t i = 0; i < n; ++i) to[start[digit(from[i])]++] = from[i];
    std::swap(from, to);
  }
  if (from != passing->data()) std::copy(from, from + n, passing->data());
}

// Nodes on one key and rank stand in the order their moves left them; the walk meets them in
// that order (or its reverse moving down), so their run in the list is read off.
void RangeListNode::OrderTies(const Axis& axis, bool up, Passing* first, Passing* last) const {
  // Each of the run's nodes is marked with 1 + its place in [first, last) for this call only.
  const auto count = static_cast<std::uint32_t>(last - first);
  for (std::uint32_t i = 0; i < count; ++i) first[i].node->m_mark = i + 1;
  const float key = first->key;
  const int rank = first->rank;
  auto inRun = [&](const RangeListNode* q) {
    return q->m_type != TYPE_TERMINATOR && q->Key(axis) == key && q->m_tieRank == rank;
  };
  RangeListNode* start = first->node;
  for (RangeListNode* q = start->*axis.prev; q && (Moving(q) || inRun(q)); q = q->*axis.prev) {
    if (!Moving(q)) start = q;
  }
  std::vector<Passing>& ordered = RangeList::Instance()->m_ordered;
  ordered.clear();
  for (RangeListNode* q = start; q && ordered.size() < count; q = q->*axis.next) {
    if (q->m_mark != 0) ordered.push_back(first[q->m_mark - 1]);
  }
  assert(ordered.size() == count);
  for (std::uint32_t i = 0; i < count; ++i) first[i].node->m_mark = 0;
  if (!up) std::reverse(ordered.begin(), ordered.end());
  std::copy(ordered.begin(), ordered.end(), first);
}

// Moving up the node comes to rest before the first other node at or above it in the list's
// order, moving down after the last one at or below it. The search runs down the express links
// from the head, whose upper levels stay in the cache.
void RangeListNode::StartLanding(const Axis& axis, bool up, RangeListNode** landing,
                                 LandingSearch* search) const {
  // Moving up: past the nodes below the node's own key and rank; moving down: also past those on
  // them.
  *search = {this,      &axis,
             Key(axis), m_tieRank + (up ? 0 : 1),
             up,        &RangeList::Instance()->m_head,
             nullptr,   kTowerLevels,
             landing};
}

void RangeListNode::FindLandings(LandingSearch* searches, int count) {
  auto below = [](const LandingSearch& s, const RangeListNode* n) {
    const float k = n->m_keys[s.axis->index];
    return n->m_type != TYPE_TERMINATOR && (k < s.key || (k == s.key && n->m_tieRank < s.rank));
  };
  auto next = [](const LandingSearch& s, RangeListNode* n, int level) {
    RangeListNode* m = n->NextAt(s.axis->index, level);
    while (s.mover->Moving(m)) m = m->NextAt(s.axis->index, level);
    return m;
  };
  // One step of every search at a time: each step waits for a node, and the waits overlap.
  for (int active = count; active > 0;) {
    for (int i = 0; i < count; ++i) {
      LandingSearch& s = searches[i];
      if (s.level < 0) continue;
      s.next = s.cur->NextAt(s.axis->index, s.level);
      __builtin_prefetch(s.next);
    }
    for (int i = 0; i < count; ++i) {
      LandingSearch& s = searches[i];
      if (s.level < 0) continue;
      while (s.mover->Moving(s.next)) s.next = s.next->NextAt(s.axis->index, s.level);
      if (below(s, s.next)) {
        s.cur = s.next;
      } else if (--s.level < 0) {
        *s.landing = s.up ? next(s, s.cur, 0) : s.cur;
        --active;
      }
    }
  }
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

RangeList::RangeList() : m_head(true), m_tail(false), m_jumpDistance(kDefaultJumpDistance) {
  m_head.SetNextX(&m_tail);
  m_head.SetNextZ(&m_tail);
  m_tail.SetPrevX(&m_head);
  m_tail.SetPrevZ(&m_head);
  for (int axis = 0; axis < 2; ++axis) {
    for (int level = 1; level <= RangeListNode::kTowerLevels; ++level) {
      m_head.NextAt(axis, level) = &m_tail;
      m_tail.PrevAt(axis, level) = &m_head;
    }
  }
  m_head.m_linked = true;
  m_tail.m_linked = true;
  m_head.TakeKeys();
  m_tail.TakeKeys();
}

void RangeList::Add(RangeListNode* node) {
  if (!MayChangeRangeList()) return;
  node->TakeKeys();
  node->InsertBeforeX(&m_tail);
  node->InsertBeforeZ(&m_tail);
  if (node->GetType() == RangeListNode::TYPE_ENTITY) m_cells.Insert(node);
}

void RangeList::ChangeRange(float oldRange, float newRange) {
  if (oldRange > 0.0f) {
    auto it = m_ranges.find(oldRange);
    assert(it != m_ranges.end());
    if (it != m_ranges.end() && --it->second == 0) m_ranges.erase(it);
  }
  if (newRange > 0.0f) ++m_ranges[newRange];
}

}  // namespace Brask
