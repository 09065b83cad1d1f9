#include "CellIndex.h"

#include "LinearProbing.h"
#include "RangeList.h"
#include "RangeTrigger.h"

#include <cmath>

namespace Brask {

namespace {

// A power of two, so that the cell of a key is exact, near the view radii of the system (650 and
// 800), so that a square of the view spans four or five cells a side.
constexpr double kCellSide = 512.0;
// Cells further out than this many from the origin are one cell on that side.
constexpr std::int32_t kCellLimit = 1 << 30;
// A query over more cells is refused; its caller walks the lists instead.
constexpr double kMaxQueryCells = 4096.0;

}  // namespace

CellIndex::CellIndex()
    : m_cells(new Cell[16]()),
      m_mask(15),
      m_used(0),
      m_collectedA{},
      m_collectedB{},
      m_collectedValid(false) {}

CellIndex::~CellIndex() {
  for (std::size_t i = 0; i <= m_mask; ++i) delete m_cells[i].entries;
}

std::int32_t CellIndex::CellOf(double v) {
  const double cell = std::floor(v / kCellSide);
  if (!(cell > -kCellLimit)) return -kCellLimit;  // NaN too
  if (cell > kCellLimit) return kCellLimit;
  return static_cast<std::int32_t>(cell);
}

std::uint64_t CellIndex::KeyOf(std::int32_t x, std::int32_t z) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
         static_cast<std::uint32_t>(z);
}

std::uint64_t CellIndex::KeyOf(float x, float z) { return KeyOf(CellOf(x), CellOf(z)); }

std::size_t CellIndex::Home(std::uint64_t key) const {
  std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
  h ^= h >> 32;
  return static_cast<std::size_t>(h) & m_mask;
}

std::size_t CellIndex::Find(std::uint64_t key) const {
  std::size_t i = Home(key);
  while (m_cells[i].entries && m_cells[i].key != key) i = (i + 1) & m_mask;
  return i;
}

void CellIndex::Insert(RangeListNode* node) {
  m_collectedValid = false;
  const float x = node->GetShuffledX();
  const float z = node->GetShuffledZ();
  const std::uint64_t key = KeyOf(x, z);
  Cell& cell = m_cells[Find(key)];
  if (!cell.entries) {
    cell.key = key;
    cell.entries = new std::vector<Entry>();
    ++m_used;
  }
  std::vector<Entry>& entries = *cell.entries;
  const Entry* before = entries.data();
  RangeTrigger* group = node->GetGroup();
  entries.push_back({x, z, group ? group->GetRange() : 0.0f, group, node});
  if (entries.data() == before) {
    node->m_cellEntry = &entries.back();
  } else {
    // The cell's entries moved: every node of the cell learns where its entry is now.
    for (Entry& e : entries) e.node->m_cellEntry = &e;
  }
  if (2 * m_used > m_mask) Grow();
}

void CellIndex::Remove(RangeListNode* node) {
  Entry* entry = node->m_cellEntry;
  if (!entry) return;
  m_collectedValid = false;
  // The entry's keys are those the node was filed under.
  const std::size_t i = Find(KeyOf(entry->x, entry->z));
  std::vector<Entry>& entries = *m_cells[i].entries;
  *entry = entries.back();
  entry->node->m_cellEntry = entry;
  entries.pop_back();
  node->m_cellEntry = nullptr;
  if (!entries.empty()) return;
  delete m_cells[i].entries;
  --m_used;
  CloseGap(
      m_cells.get(), m_mask, i, [this](const Cell& c) { return Home(c.key); },
      [](const Cell& c) { return c.entries != nullptr; }, [](Cell& c) { c.entries = nullptr; });
}

void CellIndex::Update(RangeListNode* node) {
  if (!node->m_cellEntry) return;
  Entry& entry = *node->m_cellEntry;
  const float x = node->GetShuffledX();
  const float z = node->GetShuffledZ();
  if (entry.x == x && entry.z == z) return;
  if (KeyOf(x, z) != KeyOf(entry.x, entry.z)) {
    Remove(node);
    Insert(node);
    return;
  }
  entry.x = x;
  entry.z = z;
  m_collectedValid = false;
}

void CellIndex::Refresh(RangeListNode* node) {
  if (!node->m_cellEntry) return;
  Entry& entry = *node->m_cellEntry;
  RangeTrigger* group = node->GetGroup();
  const float range = group ? group->GetRange() : 0.0f;
  if (entry.group == group && entry.range == range) return;
  entry.group = group;
  entry.range = range;
  // The last collection stays good with the node's entry mended in it: an entering entity's
  // square asks again for the cells its node's jump just collected.
  if (!m_collectedValid) return;
  for (Entry& e : m_collected) {
    if (e.node == node) e = entry;
  }
}

void CellIndex::Grow() {
  std::unique_ptr<Cell[]> old(m_cells.release());
  const std::size_t oldSize = m_mask + 1;
  m_mask = 2 * oldSize - 1;
  m_cells.reset(new Cell[m_mask + 1]());
  for (std::size_t i = 0; i < oldSize; ++i) {
    if (old[i].entries) m_cells[Find(old[i].key)] = old[i];
  }
}

bool CellIndex::Cover(double minX, double maxX, double minZ, double maxZ, Span* span) {
  *span = {CellOf(minX), CellOf(maxX), CellOf(minZ), CellOf(maxZ)};
  if (span->x0 > span->x1 || span->z0 > span->z1) return true;  // nothing to cover
  return (static_cast<double>(span->x1) - span->x0 + 1) *
             (static_cast<double>(span->z1) - span->z0 + 1) <=
         kMaxQueryCells;
}

const std::vector<CellIndex::Entry>& CellIndex::Collect(const Span& a, const Span& b) {
  if (m_collectedValid && Collected(a) && Collected(b)) return m_collected;
  m_collected.clear();
  CollectIn(a, nullptr);
  CollectIn(b, &a);
  m_collectedA = a;
  m_collectedB = b;
  m_collectedValid = true;
  return m_collected;
}

bool CellIndex::Collected(const Span& s) const {
  auto within = [&s](const Span& t) {
    return t.x0 <= s.x0 && s.x1 <= t.x1 && t.z0 <= s.z0 && s.z1 <= t.z1;
  };
  return s.x0 > s.x1 || s.z0 > s.z1 || within(m_collectedA) || within(m_collectedB);
}

void CellIndex::CollectIn(const Span& s, const Span* skip) {
  for (std::int32_t z = s.z0; z <= s.z1 && s.x0 <= s.x1; ++z) {
    const bool skipRow = skip && skip->z0 <= z && z <= skip->z1;
    for (std::int32_t x = s.x0; x <= s.x1; ++x) {
      if (skipRow && skip->x0 <= x && x <= skip->x1) continue;
      const Cell& cell = m_cells[Find(KeyOf(x, z))];
      if (cell.entries)
        m_collected.insert(m_collected.end(), cell.entries->begin(), cell.entries->end());
    }
  }
}

}  // namespace Brask
