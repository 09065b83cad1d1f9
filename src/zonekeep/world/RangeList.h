#pragma once

#include "BkSingleton.h"

#include <string>

namespace Brask {

// A node of the range list: linked into an X-sorted and a Z-sorted list at once. Keys are not
// stored; X() and Z() compute them from the owner, so a node may stand out of order between its
// owner's change and the Shuffle that follows it.
//
// Order of equal keys: upper bound, entity, lower bound. An entity then stands between a square's
// bounds on an axis exactly when it lies strictly inside them, so every change of "inside" makes
// the entity and a bound pass each other.
class RangeListNode {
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

  // The nodes of one group (a trigger's bounds and its central node) move together: their walks
  // pass each other unseen, and once all have walked, OrderGroupX/Z on each member (twice over)
  // puts them in order among themselves. Null: no group.
  void SetGroup(const void* group) { m_group = group; }
  void OrderGroupX();
  void OrderGroupZ();

  int GetType() const { return m_type; }
  int GetTieRank() const { return m_tieRank; }
  RangeListNode* GetNextX() const { return m_nextX; }
  RangeListNode* GetPrevX() const { return m_prevX; }
  RangeListNode* GetNextZ() const { return m_nextZ; }
  RangeListNode* GetPrevZ() const { return m_prevZ; }
  void SetNextX(RangeListNode* n) { m_nextX = n; }
  void SetPrevX(RangeListNode* n) { m_prevX = n; }
  void SetNextZ(RangeListNode* n) { m_nextZ = n; }
  void SetPrevZ(RangeListNode* n) { m_prevZ = n; }

  // True while a walk runs its crossing reports; the lists must not change then.
  static bool IsWalking() { return s_walking; }

  // Keys closer than this count as equal for reporting.
  static constexpr float kTolerance = 1e-6f;

private:
  struct Axis;
  static const Axis kAxisX;
  static const Axis kAxisZ;
  // The list order: by key, equal keys by tie rank.
  static bool Before(float keyA, int rankA, float keyB, int rankB) {
    return keyA < keyB || (keyA == keyB && rankA < rankB);
  }
  static bool Before(const Axis& axis, const RangeListNode* a, const RangeListNode* b);
  bool SameGroup(const RangeListNode* q) const { return m_group && q->m_group == m_group; }
  RangeListNode* Neighbour(const Axis& axis, bool up) const;
  void ShuffleOn(const Axis& axis, float oldKey, float oldX, float oldZ);
  void Walk(const Axis& axis, bool up, float key, float oldX, float oldZ);
  void OrderGroupOn(const Axis& axis);
  void Report(const Axis& axis, RangeListNode* q, float oldX, float oldZ);

  RangeListNode* m_nextX;
  RangeListNode* m_prevX;
  RangeListNode* m_nextZ;
  RangeListNode* m_prevZ;
  int m_type;
  int m_tieRank;
  const void* m_group;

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

// The spatial index: every node in the world, sorted along X and along Z.
class RangeList : public BkSingleton<RangeList> {
public:
  RangeList();
  RangeList(const RangeList&) = delete;
  RangeList& operator=(const RangeList&) = delete;

  // Links node directly before the tail on both axes; its owner then shuffles it in from there.
  void Add(RangeListNode* node);

  RangeListNode* GetHead() { return &m_head; }
  RangeListNode* GetTail() { return &m_tail; }

private:
  RangeListTerminator m_head;
  RangeListTerminator m_tail;
};

// The highest finite float: the key an entity node walks in from and leaves to.
constexpr float kRangeListEnd = 3.4028235e38f;

// False while a walk reports its crossings: nothing may then change the lists, and a change that
// would is refused whole by the operation asked for it. Debug builds stop there instead.
bool MayChangeRangeList();

}  // namespace Brask
