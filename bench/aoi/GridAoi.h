#pragma once

#include "AoiModel.h"

#include <memory>
#include <vector>

// The peer: uniform grids of square cells whose sides are powers of two, so that the cell of a
// coordinate is exact. Sight is decided from coordinates with the same strict square, float
// arithmetic and observer container as the range list. While every entity has the same radius, a
// short move scans only the fine cells of the strips where its old and new squares differ (with
// a margin for the rounding of the other direction's square); otherwise it scans the coarse cells
// of the old and the new neighbourhood, reaching the larger of its radius and the largest radius
// in the world. Entering and leaving scan the coarse cells of the neighbourhood.
class GridAoi : public AoiModel {
public:
  // cellSize is the fine cells' side; the coarse ones are four times as wide.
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
  // A unit as a cell holds it: scans read coordinates without visiting the unit.
  struct Entry {
    float x, z, r;
    Unit* unit;
  };
  struct Span {
    int first, last;  // cells, inclusive
  };
  // One grid of cells over the region; a unit stands in one cell of each.
  struct Level {
    Level(float size, float cellSize);
    int CellOf(double v) const;
    Span CellsOf(double low, double high) const { return {CellOf(low), CellOf(high)}; }
    float cellSize;
    int cells;  // per side
    std::vector<std::vector<Entry>> grid;
    std::vector<int> stamp;  // per cell: the scan that visited it last
  };
  enum { FINE, COARSE, LEVELS };

  void Place(Unit* u);
  void Unplace(Unit* u);
  template <class Fn>
  void ForEachIn(Level& level, Span xs, Span zs, Fn fn);
  template <class Fn>
  void ForEachNear(float x, float z, double reach, Fn fn);
  template <class Fn>
  void ForEachInStrips(const Unit& u, float ox, float oz, Fn fn);
  void AddObserver(Unit* seen, Unit* viewer);
  void RemoveObserver(Unit* seen, Unit* viewer);

  Level m_levels[LEVELS];
  float m_maxRadius;  // -1 before the first entity
  // Every entity so far had the radius of the first; only then are the strips enough.
  bool m_uniformRadius;
  std::vector<std::unique_ptr<Unit>> m_units;  // by id
  std::vector<Unit*> m_live;
  std::vector<Unit*> m_seen;  // a leaving unit's sight, gathered before it is told
  int m_scan;
  AoiCounts m_counts;
};
