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
  // Appends every node in the cells of a, then every node in those cells of b that a does not
  // cover.
  void Collect(const Span& a, const Span& b, std::vector<RangeListNode*>* out) const;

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
  void CollectIn(const Span& s, const Span* skip, std::vector<RangeListNode*>* out) const;

  std::unique_ptr<Cell[]> m_cells;
  std::size_t m_mask;
  std::size_t m_used;
};

}  // namespace Brask
