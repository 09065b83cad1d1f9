#pragma once

#include "LinearProbing.h"
#include "WarmRuns.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace Brask {

// A set of pointers that keeps the order in which they came, with membership, insertion and
// erasure in expected constant time. Small sets are searched directly; larger ones keep an
// open-addressing index of their slots beside them, and erasing from them leaves a hole that
// iteration skips. Slot numbers stay valid while a Pin() is held (erasing then always leaves a
// hole); holes are squeezed out once they outnumber the members and no pin is held.
template <class T>
class InsertionOrderedSet {
  static_assert(std::is_pointer<T>::value, "a null pointer marks a hole");

public:
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = T;

    const_iterator(const T* at, const T* end) : m_at(at), m_end(end) { Skip(); }
    T operator*() const { return *m_at; }
    const_iterator& operator++() {
      ++m_at;
      Skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
    bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

  private:
    void Skip() {
      while (m_at != m_end && !*m_at) ++m_at;
    }
    const T* m_at;
    const T* m_end;
  };

  bool Contains(T p) const { return Find(p) != kAbsent; }

  // Appends p; false when it is already a member.
  bool Insert(T p) {
    assert(!m_draining && "inserted while draining");
    if (Contains(p)) return false;
    m_slots.push_back(p);
    ++m_size;
    if (m_index) {
      if (2 * m_size > IndexSize()) {
        Reindex(2 * IndexSize());
      } else {
        Place(Hash(p), m_slots.size() - 1);
      }
    } else if (m_size > kDirectLimit) {
      Reindex(Capacity());
    }
    return true;
  }

  // Leaves a hole where p stood; false when p is not a member.
  bool Erase(T p) {
    const std::size_t slot = Find(p);
    if (slot == kAbsent) return false;
    --m_size;
    if (!m_index && m_pins == 0) {
      // A few members and nobody holding slot numbers: close the gap at once.
      m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(slot));
      return true;
    }
    if (m_index) Unplace(Hash(p), slot);
    m_slots[slot] = nullptr;
    MaybeCompact();
    return true;
  }

  // Reads what a look-up of p reads, so that one soon after finds it in the cache.
  void Warm(T p) const { KeepRead(Find(p)); }

  // Empties the set in arrival order, calling fn(member) just after each member left it, and
  // warm(member) ahead of that for runs of members (InWarmRuns). fn may look members up and erase
  // them, but must not insert: the index is not kept while the set drains, and a look-up finds a
  // drained member's slot empty.
  template <class Warm, class Fn>
  void Drain(Warm warm, Fn fn) {
    ++m_pins;
    m_draining = true;
    InWarmRuns(
        m_slots.size(),
        [&](std::size_t i) {
          if (T p = m_slots[i]) warm(p);
        },
        [&](std::size_t i) {
          T p = m_slots[i];
          if (!p) return;
          m_slots[i] = nullptr;
          --m_size;
          fn(p);
        });
    m_draining = false;
    --m_pins;
    clear();
  }

  void clear() {
    m_slots.clear();
    m_index.reset();
    m_size = 0;
  }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const_iterator begin() const { return {m_slots.data(), m_slots.data() + m_slots.size()}; }
  const_iterator end() const {
    return {m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()};
  }

  // For walks that may change the set as they go: slots in arrival order, null for a hole.
  std::size_t SlotCount() const { return m_slots.size(); }
  T SlotAt(std::size_t i) const { return m_slots[i]; }
  void PrefetchSlots() const {
    if (!m_slots.empty()) __builtin_prefetch(m_slots.data());
  }
  void Pin() { ++m_pins; }
  void Unpin() {
    --m_pins;
    MaybeCompact();
  }

private:
  static constexpr std::size_t kAbsent = ~std::size_t(0);
  // Up to this many members a scan of the slots (four cache lines) beats hashing; the index is
  // dropped again below half of it.
  static constexpr std::size_t kDirectLimit = 32;

  // An index entry: 1 + the member's slot (0 when free), and the high half of its hash, from
  // which its home follows, so that probing and moving entries never read the slots.
  struct Entry {
    std::uint32_t slot;
    std::uint32_t hash;
  };

  static std::uint32_t Hash(T p) {
    const std::uint64_t h =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint32_t>(h >> 32);
  }
  std::size_t IndexSize() const { return std::size_t(1) << m_indexBits; }
  std::size_t Capacity() const {
    std::size_t capacity = 32;
    while (capacity < 2 * m_size) capacity *= 2;
    return capacity;
  }

  std::size_t Find(T p) const {
    if (!p) return kAbsent;
    if (!m_index) {
      const auto at = std::find(m_slots.begin(), m_slots.end(), p);
      return at == m_slots.end() ? kAbsent : static_cast<std::size_t>(at - m_slots.begin());
    }
    const std::uint32_t hash = Hash(p);
    const std::size_t mask = IndexSize() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Entry& e = m_index[i];
      if (e.slot == 0) return kAbsent;
      if (e.hash == hash && m_slots[e.slot - 1] == p) return e.slot - 1;
    }
  }

  void Place(std::uint32_t hash, std::size_t slot) {
    const std::size_t mask = IndexSize() - 1;
    std::size_t i = hash & mask;
    while (m_index[i].slot != 0) i = (i + 1) & mask;
    m_index[i] = {static_cast<std::uint32_t>(slot + 1), hash};
  }

  void Unplace(std::uint32_t hash, std::size_t slot) {
    const std::size_t mask = IndexSize() - 1;
    std::size_t hole = hash & mask;
    while (m_index[hole].slot != slot + 1) hole = (hole + 1) & mask;
    CloseGap(
        m_index.get(), mask, hole, [mask](const Entry& e) { return e.hash & mask; },
        [](const Entry& e) { return e.slot != 0; }, [](Entry& e) { e.slot = 0; });
  }

  void Reindex(std::size_t capacity) {
    m_indexBits = 0;
    while ((std::size_t(1) << m_indexBits) < capacity) ++m_indexBits;
    m_index.reset(new Entry[capacity]());
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
      if (m_slots[i]) Place(Hash(m_slots[i]), i);
    }
  }

  void MaybeCompact() {
    const std::size_t holes = m_slots.size() - m_size;
    if (m_pins > 0 || holes <= m_size || holes < kDirectLimit) return;
    std::size_t kept = 0;
    for (T p : m_slots) {
      if (p) m_slots[kept++] = p;
    }
    m_slots.resize(kept);
    if (!m_index) return;
    if (m_size < kDirectLimit / 2) {
      m_index.reset();
    } else {
      Reindex(Capacity());
    }
  }

  std::vector<T> m_slots;
  std::unique_ptr<Entry[]> m_index;  // 2^m_indexBits entries, or none
  std::uint32_t m_size = 0;
  std::uint16_t m_pins = 0;
  std::uint8_t m_indexBits = 0;
  bool m_draining = false;
};

}  // namespace Brask
