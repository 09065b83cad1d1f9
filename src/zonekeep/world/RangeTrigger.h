#pragma once

#include "RangeList.h"

namespace Brask {

class RangeTrigger;

// minX < x < maxX and minZ < z < maxZ: a point on an edge is outside.
bool IsInRect(float x, float z, float minX, float maxX, float minZ, float maxZ);

// One corner of a trigger's square. Its keys follow the central node and the range at every call.
// Its trigger is its group and its corner its tie rank, so that a shuffle reads nothing of the
// node beyond what walks read.
class RangeTriggerNode : public RangeListNode {
public:
  RangeTriggerNode(RangeTrigger* trigger, bool isUpper);

  float X() const override;
  float Z() const override;
  void OnCrossX(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) override;
  void OnCrossZ(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) override;

  // Decides from coordinates whether the entity node other came inside the square or left it.
  void HandleCrossing(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ);

  bool IsUpper() const { return GetTieRank() == TIE_UPPER; }

private:
  // Every operation shuffles the centre before its bounds, so the centre's keys are then its
  // own; taking them from there spares a walk the way through the centre to its owner.
  void TakeKeys() override;
};

// An axis-aligned square around a central node, reaching the range to each side, told when an
// entity node comes strictly inside it or leaves it.
class RangeTrigger {
public:
  // The range is applied by Insert().
  RangeTrigger(RangeListNode* central, float range);
  // Does not unlink the bounds: owners call Remove() first.
  virtual ~RangeTrigger();
  RangeTrigger(const RangeTrigger&) = delete;
  RangeTrigger& operator=(const RangeTrigger&) = delete;

  virtual void OnEnter(RangeListNode* node) = 0;
  virtual void OnLeave(RangeListNode* node) = 0;
  // Reads what OnEnter or OnLeave of node will read (see InWarmRuns); nothing here.
  virtual void WarmFor(RangeListNode* node);
  // Asks for the lines that a report to this trigger starts from: its first line, and the line
  // after the base, where a derived trigger's own members begin (a view trigger's owner).
  void PrefetchForReport() const {
    __builtin_prefetch(this);
    __builtin_prefetch(reinterpret_cast<const char*>(this) + sizeof(RangeTrigger));
  }

  // Links the bounds around the linked central node and opens the square to its range.
  void Insert();
  // Closes the square, then unlinks both bounds.
  void Remove();
  // The same, for an owner that does not need the leave reports in the order of a walk: the
  // entities inside are taken from the list's cells and reported in their order there, and the
  // bounds leave the lists from where they stand. Where the cells cannot cover the square, as
  // Remove().
  void Withdraw();
  void SetRange(float range);
  // The central node's keys changed from (oldCentreX, oldCentreZ): shuffles the central node,
  // then both bounds, to their places, for a move of any length. A node is the centre of at most
  // one trigger.
  void Move(float oldCentreX, float oldCentreZ);

  // Shuffles an entity node that is the centre of no trigger from (oldX, oldZ) to its keys.
  //
  // Moves, range changes and these shuffles jump when they go far (RangeList::Jumps): instead
  // of walking past every node in between, they take from the list's cells the entity nodes
  // near the old and the new place, keep the crossings whose decision changes (the squares
  // that held the entity before or hold it now, but not both; the entities inside the old
  // square or the new one, but not both), and report those as the walk would. That holds
  // while every bound in the list belongs to a trigger, whose reports decide from coordinates.
  static void ShuffleEntity(RangeListNode* node, float oldX, float oldZ);

  bool IsInside(float x, float z) const;
  bool IsInside(const RangeListNode* node) const;
  // The same test against the bounds' keys as of their last shuffle: the square's, while it
  // stands still, read without going to the centre.
  bool IsInsideBounds(float x, float z) const;

  float GetRange() const { return m_range; }
  float GetOldRange() const { return m_oldRange; }
  RangeListNode* GetCentral() const { return m_central; }

private:
  friend class RangeTriggerNode;

  // The square around a centre, with the same float arithmetic as the bounds' keys.
  static float Low(float centre, float range) { return centre - range; }
  static float High(float centre, float range) { return centre + range; }
  void RememberSquare(float centreX, float centreZ, float range);
  // SetRange, where `rest` false means that the bounds are removed next.
  void ChangeRange(float range, bool rest);
  bool WasInside(float x, float z) const;
  // For a jump of node from (oldX, oldZ): the bounds of every other trigger whose square holds
  // it on one side of the move only. False when the places are too far out for the cells.
  static bool CollectCrossingsOf(RangeListNode* node, float oldX, float oldZ,
                                 JumpCrossings* crossings);
  // For a jump of the bounds: the entity nodes inside the remembered square or the current one,
  // but not both.
  bool CollectCrossingsOfSquare(JumpCrossings* crossings);
  // Tells the cells the central node's group and range.
  void ShowInCells();
  // Takes both bounds out of the lists and the centre out of the group.
  void UnlinkBounds();
  // Puts the bounds and the centre in order among themselves after they walked.
  void OrderGroup();

  RangeListNode* m_central;
  float m_range;
  float m_oldRange;
  // The square before the change being walked; bounds that move decide "inside before" with it.
  float m_wasMinX, m_wasMaxX, m_wasMinZ, m_wasMaxZ;
  RangeTriggerNode m_upper;
  RangeTriggerNode m_lower;
};

}  // namespace Brask
