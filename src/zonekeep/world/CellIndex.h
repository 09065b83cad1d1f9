#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Brask {

class RangeListNode;
class RangeTrigger;

// The entity nodes of a range list by square cell of the plane, so that the nodes near a place
// are found without walking the lists. Cells are kept in an open-addressing table; each holds its
// nodes with their keys side by side, so that a collection reads no node. An emptied cell is
// dropped.
class CellIndex {
public:
  // Cells, inclusive on both axes.
  struct Span {
    std::int32_t x0, x1, z0, z1;
  };
  // A node with its keys as of its last shuffle, and the trigger it is the centre of (null for
  // none) with that trigger's range: what a jump asks of a node, read without visiting it.
  struct Entry {
    float x, z;
    float range;
    RangeTrigger* group;
    RangeListNode* node;
  };

  CellIndex();
  ~CellIndex();
  CellIndex(const CellIndex&) = delete;
  CellIndex& operator=(const CellIndex&) = delete;

  // The node goes into the cell of its keys.
  void Insert(RangeListNode* node);
  void Remove(RangeListNode* node);
  // After its keys changed.
  void Update(RangeListNode* node);
  // After its group or its group's range changed.
  void Refresh(RangeListNode* node);

  // The cells over [minX, maxX] x [minZ, maxZ]; false when they are more than a query visits.
  static bool Cover(double minX, double maxX, double minZ, double maxZ, Span* span);
  // Every node in the cells of a, then every node in those cells of b that a does not cover.
  // When all these cells lie within those of the last collection and no node changed its keys
  // since, the last collection answers: callers decide each node from its keys, so more nodes
  // than asked for serve them as well.
  const std::vector<Entry>& Collect(const Span& a, const Span& b);

private:
  struct Cell {
    std::uint64_t key;
    std::vector<Entry>* entries;  // owned; null: a free place in the table
  };
  static std::int32_t CellOf(double v);
  static std::uint64_t KeyOf(std::int32_t x, std::int32_t z);
  static std::uint64_t KeyOf(float x, float z);
  std::size_t Home(std::uint64_t key) const;
  // The place of the cell, or the free place where it would go.
  std::size_t Find(std::uint64_t key) const;
  void Grow();
  void CollectIn(const Span& s, const Span* skip);
  bool Collected(const Span& s) const;

  std::unique_ptr<Cell[]> m_cells;
  std::size_t m_mask;
  std::size_t m_used;
  std::vector<Entry> m_collected;
  Span m_collectedA, m_collectedB;
  bool m_collectedValid;
};

}  // namespace Brask
