#include "GridAoi.h"

#include <algorithm>
#include <cmath>

namespace {

bool Inside(float x, float z, float cx, float cz, float r) {
  return cx - r < x && x < cx + r && cz - r < z && z < cz + r;
}

}  // namespace

struct GridAoi::Unit {
  int id;
  float x, z, r;
  std::vector<Unit*> observers;
  bool dirty = false;
  int cell = -1;
  std::size_t slot = 0;  // place in the cell
  std::size_t live = 0;  // place in m_live
  // Told once per tick of each move it sees; virtual like the range list's entity events.
  virtual void OnEntityMoved(Unit*, AoiCounts* counts) { ++counts->moved; }
  virtual ~Unit() = default;
};

GridAoi::GridAoi(float size, float cellSize, int maxId)
    : m_cellSize(cellSize),
      m_cells(static_cast<int>(std::ceil(size / cellSize)) + 1),
      m_maxRadius(0.0f),
      m_grid(static_cast<std::size_t>(m_cells) * m_cells),
      m_units(static_cast<std::size_t>(maxId) + 1) {}

GridAoi::~GridAoi() = default;

int GridAoi::CellOf(float v) const {
  return std::clamp(static_cast<int>(std::floor(v / m_cellSize)), 0, m_cells - 1);
}

void GridAoi::Place(Unit* u) {
  u->cell = CellOf(u->z) * m_cells + CellOf(u->x);
  std::vector<Unit*>& cell = m_grid[u->cell];
  u->slot = cell.size();
  cell.push_back(u);
}

void GridAoi::Unplace(Unit* u) {
  std::vector<Unit*>& cell = m_grid[u->cell];
  cell[u->slot] = cell.back();
  cell[u->slot]->slot = u->slot;
  cell.pop_back();
}

template <class Fn>
void GridAoi::ForEachNear(float minX, float maxX, float minZ, float maxZ, Fn fn) {
  const int x0 = CellOf(minX), x1 = CellOf(maxX), z0 = CellOf(minZ), z1 = CellOf(maxZ);
  for (int cz = z0; cz <= z1; ++cz) {
    for (int cx = x0; cx <= x1; ++cx) {
      for (Unit* other : m_grid[static_cast<std::size_t>(cz) * m_cells + cx]) fn(other);
    }
  }
}

void GridAoi::AddObserver(Unit* seen, Unit* viewer) {
  if (std::find(seen->observers.begin(), seen->observers.end(), viewer) != seen->observers.end()) {
    return;
  }
  seen->observers.push_back(viewer);
  ++m_counts.enters;
}

void GridAoi::RemoveObserver(Unit* seen, Unit* viewer) {
  auto it = std::find(seen->observers.begin(), seen->observers.end(), viewer);
  if (it == seen->observers.end()) return;
  seen->observers.erase(it);
  ++m_counts.leaves;
}

void GridAoi::Enter(int id, float x, float z, float radius) {
  m_units[id].reset(new Unit());
  Unit* u = m_units[id].get();
  u->id = id;
  u->x = x;
  u->z = z;
  u->r = radius;
  m_maxRadius = std::max(m_maxRadius, radius);
  const float reach = m_maxRadius;
  ForEachNear(x - reach, x + reach, z - reach, z + reach, [&](Unit* other) {
    if (Inside(x, z, other->x, other->z, other->r)) AddObserver(u, other);
    if (Inside(other->x, other->z, x, z, radius)) AddObserver(other, u);
  });
  Place(u);
  u->live = m_live.size();
  m_live.push_back(u);
}

void GridAoi::Leave(int id) {
  Unit* u = m_units[id].get();
  Unplace(u);
  const float reach = m_maxRadius;
  ForEachNear(u->x - reach, u->x + reach, u->z - reach, u->z + reach, [&](Unit* other) {
    if (Inside(other->x, other->z, u->x, u->z, u->r)) RemoveObserver(other, u);
  });
  m_counts.leaves += u->observers.size();
  m_live[u->live] = m_live.back();
  m_live[u->live]->live = u->live;
  m_live.pop_back();
  m_units[id].reset();
}

void GridAoi::Move(int id, float x, float z) {
  Unit* u = m_units[id].get();
  const float ox = u->x, oz = u->z;
  if ((x - ox) * (x - ox) + (z - oz) * (z - oz) < 0.0001f) return;
  u->x = x;
  u->z = z;
  const int cell = CellOf(z) * m_cells + CellOf(x);
  if (cell != u->cell) {
    Unplace(u);
    Place(u);
  }
  auto relate = [&](Unit* other) {
    if (other == u) return;
    const bool sawBefore = Inside(other->x, other->z, ox, oz, u->r);
    if (sawBefore != Inside(other->x, other->z, x, z, u->r)) {
      sawBefore ? RemoveObserver(other, u) : AddObserver(other, u);
    }
    const bool seenBefore = Inside(ox, oz, other->x, other->z, other->r);
    if (seenBefore != Inside(x, z, other->x, other->z, other->r)) {
      seenBefore ? RemoveObserver(u, other) : AddObserver(u, other);
    }
  };
  const float reach = std::max(m_maxRadius, u->r);
  if (std::abs(x - ox) < 2 * reach && std::abs(z - oz) < 2 * reach) {
    ForEachNear(std::min(x, ox) - reach, std::max(x, ox) + reach, std::min(z, oz) - reach,
                std::max(z, oz) + reach, relate);
  } else {
    // Far apart: the two neighbourhoods separately. One seen in both changes nothing twice.
    ForEachNear(ox - reach, ox + reach, oz - reach, oz + reach, relate);
    ForEachNear(x - reach, x + reach, z - reach, z + reach, relate);
  }
  u->dirty = true;
}

void GridAoi::Tick() {
  for (Unit* u : m_live) {
    if (!u->dirty) continue;
    u->dirty = false;
    u->OnEntityMoved(u, &m_counts);
    for (Unit* viewer : u->observers) viewer->OnEntityMoved(u, &m_counts);
  }
}
