#pragma once

#include <cstddef>

namespace Brask {

// Frees entry `hole` of a linear-probing table kept without tombstones: each entry behind it, up
// to the next free one, moves up into the gap unless that would put it before its home.
// home(entry) is an entry's home index, used(entry) tells occupied entries from free ones, and
// free(entry) frees one. mask is the table size less one, a power of two less one.
template <class Entry, class Home, class Used, class Free>
void CloseGap(Entry* table, std::size_t mask, std::size_t hole, Home home, Used used, Free free) {
  for (std::size_t i = (hole + 1) & mask; used(table[i]); i = (i + 1) & mask) {
    const std::size_t h = home(table[i]);
    // Movable when its home does not lie cyclically in (hole, i].
    const bool movable = hole <= i ? (h <= hole || h > i) : (h <= hole && h > i);
    if (movable) {
      table[hole] = table[i];
      hole = i;
    }
  }
  free(table[hole]);
}

}  // namespace Brask
