#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Brask {

class RangeListNode;

// The entity nodes of a range list by square cell of the plane, so that the nodes near a place
// are found without walking the lists. Cells are kept in an open-addressing table and hold their
// nodes in an intrusive list; an emptied cell is dropped.
class CellIndex {
public:
  // Cells, inclusive on both axes.
  struct Span {
    std::int32_t x0, x1, z0, z1;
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

  // The cells over [minX, maxX] x [minZ, maxZ]; false when they are more than a query visits.
  static bool Cover(double minX, double maxX, double minZ, double maxZ, Span* span);
  // Every node in the cells of a, then every node in those cells of b that a does not cover.
  // When all these cells lie within those of the last collection and no node changed its cell
  // since, the last collection answers: callers decide each node from its keys, so more nodes
  // than asked for serve them as well.
  const std::vector<RangeListNode*>& Collect(const Span& a, const Span& b);

private:
  struct Cell {
    std::uint64_t key;
    RangeListNode* first;  // null: a free entry
  };
  static std::int32_t CellOf(double v);
  static std::uint64_t KeyOf(std::int32_t x, std::int32_t z);
  static std::uint64_t KeyOf(const RangeListNode* node);
  std::size_t Home(std::uint64_t key) const;
  // The entry of the cell, or the free entry where it would go.
  std::size_t Find(std::uint64_t key) const;
  RangeListNode* First(std::int32_t x, std::int32_t z) const;
  void Grow();
  void CollectIn(const Span& s, const Span* skip);
  bool Collected(const Span& s) const;

  std::unique_ptr<Cell[]> m_cells;
  std::size_t m_mask;
  std::size_t m_used;
  std::vector<RangeListNode*> m_collected;
  Span m_collectedA, m_collectedB;
  bool m_collectedValid;
};

}  // namespace Brask
