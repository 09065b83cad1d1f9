#pragma once

#include "AoiModel.h"

#include <memory>
#include <vector>

// The peer: a uniform grid of square cells. A move checks every entity in the cells that cover
// the mover's old and new neighbourhood (the larger of its radius and the largest radius in the
// world) and decides both directions of sight from coordinates, with the same strict square and
// the same observer container as the range list.
class GridAoi : public AoiModel {
public:
  GridAoi(float size, float cellSize, int maxId);
  ~GridAoi() override;

  const char* Name() const override { return "grid"; }
  void Enter(int id, float x, float z, float radius) override;
  void Leave(int id) override;
  void Move(int id, float x, float z) override;
  void Tick() override;
  AoiCounts Counts() const override { return m_counts; }

private:
  struct Unit;
  int CellOf(float v) const;
  void Place(Unit* u);
  void Unplace(Unit* u);
  template <class Fn>
  void ForEachNear(float minX, float maxX, float minZ, float maxZ, Fn fn);
  void AddObserver(Unit* seen, Unit* viewer);
  void RemoveObserver(Unit* seen, Unit* viewer);

  float m_cellSize;
  int m_cells;  // per side
  float m_maxRadius;
  std::vector<std::vector<Unit*>> m_grid;
  std::vector<std::unique_ptr<Unit>> m_units;  // by id
  std::vector<Unit*> m_live;
  AoiCounts m_counts;
};
