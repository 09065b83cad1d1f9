#include "GridAoi.h"

#include "InsertionOrderedSet.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// The range list's test: strictly inside, bounds computed in float.
bool Inside(float x, float z, float cx, float cz, float r) {
  return cx - r < x && x < cx + r && cz - r < z && z < cz + r;
}

// More than the rounding of a square's bounds near these coordinates: cells within it of an
// edge are scanned, so the other direction's sight, which rounds differently, is never missed.
double Margin(float a, float b, float c, float d, float r) {
  const double largest = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
  return (largest + 2.0 * r) * std::ldexp(1.0, -20);
}

}  // namespace

struct GridAoi::Unit {
  int id;
  float x, z, r;
  Brask::InsertionOrderedSet<Unit*> observers;
  bool dirty = false;
  int cell[LEVELS] = {-1, -1};
  std::size_t slot[LEVELS] = {0, 0};  // place in the cell
  std::size_t live = 0;               // place in m_live
  // Told what it sees, as the range list's entities are, through virtual calls like theirs.
  virtual void OnEnterView(Unit*, AoiCounts* counts) { ++counts->enters; }
  virtual void OnLeaveView(Unit*, AoiCounts* counts) { ++counts->leaves; }
  virtual void OnEntityMoved(Unit*, AoiCounts* counts) { ++counts->moved; }
  virtual ~Unit() = default;
};

GridAoi::Level::Level(float size, float side)
    : cellSize(side),
      cells(static_cast<int>(std::ceil(size / side)) + 1),
      grid(static_cast<std::size_t>(cells) * cells),
      stamp(grid.size(), 0) {
  int exponent = 0;
  assert(std::frexp(side, &exponent) == 0.5f && "a cell's side is a power of two");
  (void)exponent;
}

int GridAoi::Level::CellOf(double v) const {
  // Dividing by a power of two is exact, so a unit's cell and a span's cells agree.
  const double cell = std::floor(v / cellSize);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(cells - 1)));
}

GridAoi::GridAoi(float size, float cellSize, int maxId)
    : m_levels{Level(size, cellSize), Level(size, 4 * cellSize)},
      m_maxRadius(-1.0f),
      m_uniformRadius(true),
      m_units(static_cast<std::size_t>(maxId) + 1),
      m_scan(0) {}

GridAoi::~GridAoi() = default;

void GridAoi::Place(Unit* u) {
  for (int l = 0; l < LEVELS; ++l) {
    Level& level = m_levels[l];
    u->cell[l] = level.CellOf(u->z) * level.cells + level.CellOf(u->x);
    std::vector<Entry>& cell = level.grid[u->cell[l]];
    u->slot[l] = cell.size();
    cell.push_back({u->x, u->z, u->r, u});
  }
}

void GridAoi::Unplace(Unit* u) {
  for (int l = 0; l < LEVELS; ++l) {
    std::vector<Entry>& cell = m_levels[l].grid[u->cell[l]];
    cell[u->slot[l]] = cell.back();
    cell[u->slot[l]].unit->slot[l] = u->slot[l];
    cell.pop_back();
  }
}

// Every unit in the cells of the spans that this scan has not visited yet.
template <class Fn>
void GridAoi::ForEachIn(Level& level, Span xs, Span zs, Fn fn) {
  for (int cz = zs.first; cz <= zs.last; ++cz) {
    for (int cx = xs.first; cx <= xs.last; ++cx) {
      const std::size_t c = static_cast<std::size_t>(cz) * level.cells + cx;
      if (level.stamp[c] == m_scan) continue;
      level.stamp[c] = m_scan;
      for (const Entry& other : level.grid[c]) fn(other);
    }
  }
}

template <class Fn>
void GridAoi::ForEachNear(float x, float z, double reach, Fn fn) {
  Level& coarse = m_levels[COARSE];
  ForEachIn(coarse, coarse.CellsOf(x - reach, x + reach), coarse.CellsOf(z - reach, z + reach), fn);
}

// With one radius everywhere, sight changes only for units whose coordinate on some axis lies
// between the old and the new edge of u's square on that axis: the strips. An axis on which u
// did not move has no strips.
template <class Fn>
void GridAoi::ForEachInStrips(const Unit& u, float ox, float oz, Fn fn) {
  Level& fine = m_levels[FINE];
  const float r = u.r;
  const double m = Margin(ox, oz, u.x, u.z, r);
  const float loX[] = {ox - r, u.x - r}, hiX[] = {ox + r, u.x + r};
  const float loZ[] = {oz - r, u.z - r}, hiZ[] = {oz + r, u.z + r};
  auto strip = [&](const float* edge) {
    return fine.CellsOf(std::min(edge[0], edge[1]) - m, std::max(edge[0], edge[1]) + m);
  };
  const Span rows = fine.CellsOf(std::min(loZ[0], loZ[1]) - m, std::max(hiZ[0], hiZ[1]) + m);
  const Span columns = fine.CellsOf(std::min(loX[0], loX[1]) - m, std::max(hiX[0], hiX[1]) + m);
  if (ox != u.x) {
    ForEachIn(fine, strip(loX), rows, fn);
    ForEachIn(fine, strip(hiX), rows, fn);
  }
  if (oz != u.z) {
    ForEachIn(fine, columns, strip(loZ), fn);
    ForEachIn(fine, columns, strip(hiZ), fn);
  }
}

void GridAoi::AddObserver(Unit* seen, Unit* viewer) {
  if (seen->observers.Insert(viewer)) viewer->OnEnterView(seen, &m_counts);
}

void GridAoi::RemoveObserver(Unit* seen, Unit* viewer) {
  if (seen->observers.Erase(viewer)) viewer->OnLeaveView(seen, &m_counts);
}

void GridAoi::Enter(int id, float x, float z, float radius) {
  m_units[id].reset(new Unit());
  Unit* u = m_units[id].get();
  u->id = id;
  u->x = x;
  u->z = z;
  u->r = radius;
  m_uniformRadius = m_uniformRadius && (m_maxRadius < 0.0f || radius == m_maxRadius);
  m_maxRadius = std::max(m_maxRadius, radius);
  ++m_scan;
  ForEachNear(x, z, m_maxRadius + Margin(x, z, x, z, m_maxRadius), [&](const Entry& other) {
    if (Inside(x, z, other.x, other.z, other.r)) AddObserver(u, other.unit);
    if (Inside(other.x, other.z, x, z, radius)) AddObserver(other.unit, u);
  });
  Place(u);
  u->live = m_live.size();
  m_live.push_back(u);
}

void GridAoi::Leave(int id) {
  Unit* u = m_units[id].get();
  Unplace(u);
  ++m_scan;
  // As the range list does: the units in sight are gathered first, then each run of them has its
  // observers read before they are changed, so that the waits of a run on memory overlap.
  m_seen.clear();
  ForEachNear(u->x, u->z, u->r + Margin(u->x, u->z, u->x, u->z, u->r), [&](const Entry& other) {
    if (Inside(other.x, other.z, u->x, u->z, u->r)) m_seen.push_back(other.unit);
  });
  Brask::InWarmRuns(
      m_seen.size(), [&](std::size_t i) { m_seen[i]->observers.Warm(u); },
      [&](std::size_t i) { RemoveObserver(m_seen[i], u); });
  u->observers.Drain([](Unit* viewer) { Brask::KeepRead(viewer->id); },
                     [&](Unit* viewer) { viewer->OnLeaveView(u, &m_counts); });
  m_live[u->live] = m_live.back();
  m_live[u->live]->live = u->live;
  m_live.pop_back();
  m_units[id].reset();
}

void GridAoi::Move(int id, float x, float z) {
  Unit* u = m_units[id].get();
  const float ox = u->x, oz = u->z;
  if ((x - ox) * (x - ox) + (z - oz) * (z - oz) < 0.0001f) return;
  Unplace(u);
  u->x = x;
  u->z = z;
  Place(u);
  auto relate = [&](const Entry& other) {
    if (other.unit == u) return;
    const bool sawBefore = Inside(other.x, other.z, ox, oz, u->r);
    if (sawBefore != Inside(other.x, other.z, x, z, u->r)) {
      sawBefore ? RemoveObserver(other.unit, u) : AddObserver(other.unit, u);
    }
    const bool seenBefore = Inside(ox, oz, other.x, other.z, other.r);
    if (seenBefore != Inside(x, z, other.x, other.z, other.r)) {
      seenBefore ? RemoveObserver(u, other.unit) : AddObserver(u, other.unit);
    }
  };
  ++m_scan;
  // The strips of a move shorter than the radius cost fewer cells than two neighbourhoods.
  if (m_uniformRadius && std::max(std::fabs(x - ox), std::fabs(z - oz)) < u->r) {
    ForEachInStrips(*u, ox, oz, relate);
  } else {
    const float reach = std::max(m_maxRadius, u->r);
    const double m = Margin(ox, oz, x, z, reach);
    ForEachNear(ox, oz, reach + m, relate);
    ForEachNear(x, z, reach + m, relate);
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
