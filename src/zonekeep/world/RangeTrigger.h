#pragma once

#include "RangeList.h"

namespace Brask {

class RangeTrigger;

// minX < x < maxX and minZ < z < maxZ: a point on an edge is outside.
bool IsInRect(float x, float z, float minX, float maxX, float minZ, float maxZ);

// One corner of a trigger's square. Its keys follow the central node and the range at every call.
class RangeTriggerNode : public RangeListNode {
public:
  RangeTriggerNode(RangeTrigger* trigger, bool isUpper);

  float X() const override;
  float Z() const override;
  void OnCrossX(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) override;
  void OnCrossZ(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) override;

  // Decides from coordinates whether the entity node other came inside the square or left it.
  void HandleCrossing(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ);

  bool IsUpper() const { return m_isUpper; }

private:
  RangeTrigger* m_trigger;
  bool m_isUpper;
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

  // Links the bounds around the linked central node and opens the square to its range.
  void Insert();
  // Closes the square, then unlinks both bounds.
  void Remove();
  void SetRange(float range);
  // The central node's keys changed from (oldCentreX, oldCentreZ): walks the central node, then
  // both bounds, to their places, for a move of any length. A node is the centre of at most one
  // trigger.
  void Move(float oldCentreX, float oldCentreZ);

  bool IsInside(float x, float z) const;
  bool IsInside(const RangeListNode* node) const;

  float GetRange() const { return m_range; }
  float GetOldRange() const { return m_oldRange; }
  RangeListNode* GetCentral() const { return m_central; }

private:
  friend class RangeTriggerNode;

  // The square around a centre, with the same float arithmetic as the bounds' keys.
  static float Low(float centre, float range) { return centre - range; }
  static float High(float centre, float range) { return centre + range; }
  void RememberSquare(float centreX, float centreZ, float range);
  bool WasInside(float x, float z) const;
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
