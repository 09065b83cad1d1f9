#pragma once

#include "BkSingleton.h"
#include "CellIndex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Brask {

class RangeList;
class RangeListNode;
class RangeTrigger;

// The crossings of a jump that can change anything, each with the decision it stands for (an
// entity inside a square or not). The walk would report a decision once for every crossing of
// its nodes; only the first report changes anything, so a jump tells each decision once.
//
// Each crossing carries its node's keys and tie rank as of the node's last shuffle, which the
// collector knows from the cells, and each decision what its report comes to, which the collector
// decides as the crossing's report would: so a jump reads neither the nodes it passes nor the
// bounds of the squares it reports to.
class JumpCrossings {
public:
  // The entity node comes inside the trigger's square, or leaves it.
  struct Decision {
    RangeTrigger* trigger;
    RangeListNode* entity;
    bool enters;
  };
  struct Crossing {
    RangeListNode* node;
    float keys[2];
    std::uint32_t decision;
    std::int8_t rank;
  };

  void Clear();
  // A new decision, reported by the crossing of this node.
  void Add(RangeListNode* node, float x, float z, int rank, const Decision& decision);
  // The last decision added is reported by the crossing of this node too.
  void AddAlso(RangeListNode* node, float x, float z, int rank);
  const std::vector<Crossing>& GetCrossings() const { return m_crossings; }
  const Decision& GetDecision(std::uint32_t decision) const { return m_decisions[decision]; }
  bool IsTold(std::uint32_t decision) const { return m_told[decision] != 0; }
  // Tells the trigger of the decision, unless it was told already.
  void Tell(std::uint32_t decision);

private:
  std::vector<Crossing> m_crossings;
  std::vector<Decision> m_decisions;
  std::vector<char> m_told;
};

// A node of the range list: linked into an X-sorted and a Z-sorted list at once. Keys are not
// stored; X() and Z() compute them from the owner, so a node may stand out of order between its
// owner's change and the Shuffle that follows it.
//
// Order of equal keys: upper bound, entity, lower bound. An entity then stands between a square's
// bounds on an axis exactly when it lies strictly inside them, so every change of "inside" makes
// the entity and a bound pass each other.
//
// Beside the two lists: towers of express links over them (a skip list), through which a jump
// finds where a node belongs; and, for entity nodes, a place in the list's cells.
//
// Walks compare the keys a node had when it last moved, kept in its first cache line, so that
// passing a node reads nothing else; its own keys are taken afresh whenever it is shuffled. A
// node whose keys changed stands out of order only until its owner shuffles it, and its owner
// does so at once. Nodes are aligned to a cache line, so that what walks read is one line.
class alignas(64) RangeListNode {
public:
  enum Type { TYPE_TERMINATOR = 0, TYPE_TRIGGER = 1, TYPE_ENTITY = 2 };
  // Places among equal keys; terminators never pass anything.
  enum TieRank { TIE_UPPER = 0, TIE_ENTITY = 1, TIE_LOWER = 2 };

  RangeListNode(int type, int tieRank);
  // Does not unlink the node: owners call Remove() first.
  virtual ~RangeListNode();
  RangeListNode(const RangeListNode&) = delete;
  RangeListNode& operator=(const RangeListNode&) = delete;

  virtual float X() const = 0;
  virtual float Z() const = 0;
  // A crossing on one axis: runs on the bound node, other is the entity node, and oldX, oldZ are
  // the mover's keys before the change.
  virtual void OnCrossX(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ);
  virtual void OnCrossZ(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ);
  virtual std::string ToString() const;

  void Remove();
  void RemoveX();
  void RemoveZ();
  void InsertBeforeX(RangeListNode* p);
  void InsertBeforeZ(RangeListNode* p);

  // Walks the node to its sorted place on both axes, reporting every entity/bound pair passed
  // and every one whose keys end within the tolerance of each other.
  void Shuffle(float oldX, float oldZ);
  void ShuffleX(float oldX, float oldZ);
  void ShuffleZ(float oldX, float oldZ);
  // The same for a move whose crossings that can change anything are known: each axis on which
  // the node moved beyond the tolerance is jumped instead of walked. Of the crossings, those the
  // walk would report are told to their triggers in the walk's order, each decision once (as the
  // bound's crossing report would tell it), and the node comes to rest where the walk would leave
  // it. Every other report of the walk must change nothing.
  void ShuffleAmong(float oldX, float oldZ, JumpCrossings* crossings);
  // A node's ShuffleAmong as part of several, made one after the other; with `rest` false the
  // nodes are removed next, so the jumps need not find their places.
  struct Jump {
    RangeListNode* node;
    float oldX, oldZ;
    JumpCrossings* crossings;
  };
  // The jumps in order, with their reports in that order; the places where the nodes come to rest
  // are searched side by side first, so that the searches wait for memory at once. The nodes are
  // one node or the members of one group.
  static void ShuffleAmong(const Jump* jumps, int count, bool rest);

  // The nodes of one group (a trigger's bounds and its central node) move together: their walks
  // pass each other unseen, and once all have walked, OrderGroupX/Z on each member (twice over)
  // puts them in order among themselves. Null: no group. The group of a central node is the
  // trigger it is the centre of.
  void SetGroup(RangeTrigger* group) { m_group = group; }
  RangeTrigger* GetGroup() const { return m_group; }
  void OrderGroupX();
  void OrderGroupZ();

  int GetType() const { return m_type; }
  int GetTieRank() const { return m_tieRank; }
  // Tower levels above the lists, and the links of a level (0: the list; axis 0 is X).
  int GetHeight() const { return m_height; }
  RangeListNode* GetNextAt(int axis, int level) const {
    return const_cast<RangeListNode*>(this)->NextAt(axis, level);
  }
  RangeListNode* GetPrevAt(int axis, int level) const {
    return const_cast<RangeListNode*>(this)->PrevAt(axis, level);
  }
  RangeListNode* GetNextX() const { return m_nextX; }
  RangeListNode* GetPrevX() const { return m_prevX; }
  RangeListNode* GetNextZ() const { return m_nextZ; }
  RangeListNode* GetPrevZ() const { return m_prevZ; }
  void SetNextX(RangeListNode* n) { m_nextX = n; }
  void SetPrevX(RangeListNode* n) { m_prevX = n; }
  void SetNextZ(RangeListNode* n) { m_nextZ = n; }
  void SetPrevZ(RangeListNode* n) { m_prevZ = n; }
  // The list once the node has been linked into it; null before that.
  RangeList* GetList() const;
  // Asks for the neighbours a walk in these directions starts from, so that the walks of nodes
  // that move together wait for their memory at once.
  void PrefetchNeighbours(bool upX, bool upZ) const {
    __builtin_prefetch(upX ? m_nextX : m_prevX);
    __builtin_prefetch(upZ ? m_nextZ : m_prevZ);
  }

  // The keys as of the node's last shuffle, which walks compare.
  float GetShuffledX() const { return m_keys[0]; }
  float GetShuffledZ() const { return m_keys[1]; }

  // True while a walk runs its crossing reports; the lists must not change then.
  static bool IsWalking() { return s_walking; }
  // Runs reports made on a walk's behalf under the same rule.
  template <class Reports>
  static void RunAsCrossingReports(Reports&& reports) {
    s_walking = true;
    reports();
    s_walking = false;
  }

protected:
  // Takes the keys that walks compare, when the node is shuffled or added: X() and Z() here.
  virtual void TakeKeys();
  void SetShuffledKeys(float x, float z) {
    m_keys[0] = x;
    m_keys[1] = z;
  }

public:
  // Keys closer than this count as equal for reporting.
  static constexpr float kTolerance = 1e-6f;

private:
  friend class CellIndex;
  friend class RangeList;

  struct Axis;
  // Express links of one level above the lists.
  struct TowerLinks {
    RangeListNode* next[2];
    RangeListNode* prev[2];
  };
  // Levels above the lists' own: each holds about a quarter of the level below (two bits of a
  // draw, 0 on both).
  static constexpr int kTowerLevels = 12;
  static constexpr int kTowerBits = 2;
  static constexpr std::uint64_t kTowerMask = (1u << kTowerBits) - 1;
  // An entry of a jump: a crossing the walk would report, by its key.
  struct Passing {
    float key;
    int rank;
    RangeListNode* node;
    std::uint32_t decision;
  };

  static const Axis kAxisX;
  static const Axis kAxisZ;
  // The list order: by key, equal keys by tie rank.
  static bool Before(float keyA, int rankA, float keyB, int rankB) {
    return keyA < keyB || (keyA == keyB && rankA < rankB);
  }
  static bool Before(const Axis& axis, const RangeListNode* a, const RangeListNode* b);
  static bool Before(const Passing& a, const Passing& b) {
    return Before(a.key, a.rank, b.key, b.rank);
  }
  // The key a walk compares.
  float Key(const Axis& axis) const;
  static int DrawHeight();
  bool SameGroup(const RangeListNode* q) const { return m_group && q->m_group == m_group; }
  bool Moving(const RangeListNode* q) const { return q == this || SameGroup(q); }
  RangeListNode* Neighbour(const Axis& axis, bool up) const;
  // Whether the nearest other node in that direction belongs on this node's other side.
  bool OutOfOrder(const Axis& axis, bool up) const;
  void ShuffleOn(const Axis& axis, float oldKey, float oldX, float oldZ);
  void Walk(const Axis& axis, bool up, float key, float oldX, float oldZ);
  // A jump on one axis after TakeKeys(); landing: where the node comes to rest, null for nowhere
  // (it is removed next).
  void JumpOn(const Axis& axis, float oldKey, float oldX, float oldZ, JumpCrossings* crossings,
              RangeListNode* landing);
  void OrderTies(const Axis& axis, bool up, Passing* first, Passing* last) const;
  // Into the list's order; ties of key and rank in any order.
  static void SortPassing(std::vector<Passing>* passing, std::vector<Passing>* scratch);
  // What a walk's tower links need of the nodes it passed: the highest tower, and for each level
  // the last node passed that stands that high, next to which the walker rests there.
  struct Passed {
    int height = 0;
    RangeListNode* last[kTowerLevels + 1];
    void Add(RangeListNode* q);
  };
  // Relinks the node next to the target, on the near side, on every level.
  void ComeToRest(const Axis& axis, bool up, RangeListNode* target);
  // The same in the list itself only.
  void Relink(const Axis& axis, bool up, RangeListNode* target);
  // A search, through the express links, for where a jumping node comes to rest on one axis.
  struct LandingSearch {
    const RangeListNode* mover;
    const Axis* axis;
    float key;
    int rank;  // moving up the node lands before its own rank on the key, moving down after it
    bool up;
    RangeListNode* cur;
    RangeListNode* next;
    int level;
    RangeListNode** landing;
  };
  void StartLanding(const Axis& axis, bool up, RangeListNode** landing,
                    LandingSearch* search) const;
  static void FindLandings(LandingSearch* searches, int count);
  void OrderGroupOn(const Axis& axis);
  void Report(const Axis& axis, RangeListNode* q, float oldX, float oldZ);
  void KeyChanged();

  // Links of a level: 0 is the list itself, above it the tower.
  RangeListNode*& NextAt(int axis, int level) {
    if (level == 1) return m_level1.next[axis];
    if (level > 1) return m_tower[level - 2].next[axis];
    return axis == 0 ? m_nextX : m_nextZ;
  }
  RangeListNode*& PrevAt(int axis, int level) {
    if (level == 1) return m_level1.prev[axis];
    if (level > 1) return m_tower[level - 2].prev[axis];
    return axis == 0 ? m_prevX : m_prevZ;
  }
  void LinkTower(int axis, int levels = kTowerLevels);
  // Links one level of the tower between pred and its successor there.
  void LinkAfter(int axis, int level, RangeListNode* pred) {
    RangeListNode* succ = pred->NextAt(axis, level);
    NextAt(axis, level) = succ;
    PrevAt(axis, level) = pred;
    pred->NextAt(axis, level) = this;
    if (succ) succ->PrevAt(axis, level) = this;
  }
  void UnlinkTower(int axis, int levels = kTowerLevels);

  // What walks read, together in the node's first cache line.
  RangeListNode* m_nextX;
  RangeListNode* m_prevX;
  RangeListNode* m_nextZ;
  RangeListNode* m_prevZ;
  float m_keys[2];  // X and Z as of the node's last shuffle
  RangeTrigger* m_group;
  std::int8_t m_type;
  std::int8_t m_tieRank;
  std::int8_t m_height;  // tower levels
  // In the first line's spare bytes: whether the node has been linked into the list, and the
  // scratch of a jump's ordering of ties (0 outside it).
  bool m_linked;
  mutable std::uint32_t m_mark;

  // The second line. Most towers are one level high: that level is kept in the node, so that
  // walks relinking it and searches stepping along it read no other object.
  TowerLinks m_level1;
  std::unique_ptr<TowerLinks[]> m_tower;  // the levels above the first
  // The node's entry in its list's cells while it is there (entity nodes only; null otherwise):
  // a move writes its keys straight into the entry.
  CellIndex::Entry* m_cellEntry;

  static bool s_walking;
};

// Closes both lists: the head below every key, the tail above every key.
class RangeListTerminator : public RangeListNode {
public:
  explicit RangeListTerminator(bool isHead);
  float X() const override;
  float Z() const override;
  std::string ToString() const override;

private:
  bool m_isHead;
};

// The spatial index: every node in the world, sorted along X and along Z, with the entity nodes
// also by cell. There is one, which its nodes find without keeping a pointer to it.
class RangeList : public BkSingleton<RangeList> {
public:
  RangeList(const RangeList&) = delete;
  RangeList& operator=(const RangeList&) = delete;

  // Links node directly before the tail on both axes; its owner then shuffles it in from there.
  void Add(RangeListNode* node);

  RangeListNode* GetHead() { return &m_head; }
  RangeListNode* GetTail() { return &m_tail; }
  CellIndex& GetCells() { return m_cells; }

  // The ranges of the triggers in the list, for finding the squares that may hold a place.
  void ChangeRange(float oldRange, float newRange);
  float GetMaxRange() const { return m_ranges.empty() ? 0.0f : m_ranges.rbegin()->first; }

  // Whether a move of this many units on an axis jumps rather than walks. Jumping and walking
  // give the same results; tests choose either by setting the distance (0: always jump,
  // infinity: always walk).
  bool Jumps(double distance) const { return distance >= m_jumpDistance; }
  void SetJumpDistance(double distance) { m_jumpDistance = distance; }
  // Where a jump starts to cost less than walking past the nodes of a dense region.
  static constexpr double kDefaultJumpDistance = 256.0;

  // Where a jump collects the crossings of an entity node and of a square's bounds. Jumps never
  // nest, and the list outlives whatever moves its nodes, also at exit.
  JumpCrossings* GetNodeCrossings() { return &m_nodeCrossings; }
  JumpCrossings* GetSquareCrossings() { return &m_squareCrossings; }

private:
  friend class BkSingleton<RangeList>;
  friend class RangeListNode;

  RangeList();

  RangeListTerminator m_head;
  RangeListTerminator m_tail;
  CellIndex m_cells;
  std::map<float, int> m_ranges;  // how many triggers have each positive range
  double m_jumpDistance;
  JumpCrossings m_nodeCrossings;
  JumpCrossings m_squareCrossings;
  // Scratch of a jump's passes.
  std::vector<RangeListNode::Passing> m_passing;
  std::vector<RangeListNode::Passing> m_ordered;
};

inline RangeList* RangeListNode::GetList() const {
  return m_linked ? RangeList::Instance() : nullptr;
}

// The highest finite float: the key an entity node walks in from and leaves to.
constexpr float kRangeListEnd = 3.4028235e38f;

// False while a walk reports its crossings: nothing may then change the lists, and a change that
// would is refused whole by the operation asked for it. Debug builds stop there instead.
bool MayChangeRangeList();

}  // namespace Brask
