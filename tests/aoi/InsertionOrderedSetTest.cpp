#include "InsertionOrderedSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Set = Brask::InsertionOrderedSet<int*>;

std::vector<int*> Members(const Set& set) { return std::vector<int*>(set.begin(), set.end()); }

// Random insertions and erasures against a plain vector searched from end to end, in phases that
// grow the set past the size where it starts indexing and shrink it back, so that indexing,
// holes and compaction all come and go.
TEST(InsertionOrderedSet, BehavesLikeAnOrderedListWithoutDuplicates) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<int> pool(400);
    Set set;
    std::vector<int*> model;
    for (int phase = 0; phase < 12; ++phase) {
      // Phases alternate between mostly inserting and mostly erasing, over pools of three sizes.
      const int span = phase % 3 == 0 ? 20 : phase % 3 == 1 ? 120 : 400;
      const bool growing = phase % 2 == 0;
      for (int op = 0; op < 1500; ++op) {
        int* p = &pool[std::uniform_int_distribution<int>(0, span - 1)(rng)];
        const bool insert = std::uniform_int_distribution<int>(0, 9)(rng) < (growing ? 7 : 3);
        auto at = std::find(model.begin(), model.end(), p);
        if (insert) {
          ASSERT_EQ(set.Insert(p), at == model.end());
          if (at == model.end()) model.push_back(p);
        } else {
          ASSERT_EQ(set.Erase(p), at != model.end());
          if (at != model.end()) model.erase(at);
        }
        ASSERT_EQ(set.size(), model.size());
        ASSERT_EQ(set.Contains(p), std::find(model.begin(), model.end(), p) != model.end());
      }
      ASSERT_EQ(Members(set), model);
    }
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.Contains(&pool[0]));
  }
}

// A walk over the slots while members come and go: nothing moves while the set is pinned, the
// ones that left are holes, newcomers are appended, and once unpinned the holes, which then
// outnumber the members, are squeezed out.
TEST(InsertionOrderedSet, SlotsStayPutWhilePinned) {
  for (int size : {6, 120}) {
    SCOPED_TRACE(size);
    std::vector<int> pool(size + 1);
    Set set;
    for (int i = 0; i < size; ++i) set.Insert(&pool[i]);
    set.Pin();
    std::vector<int*> visited;
    for (std::size_t i = 0; i < set.SlotCount(); ++i) {
      int* p = set.SlotAt(i);
      if (!p) continue;
      visited.push_back(p);
      // Each visited member takes the next two with it; the first brings a newcomer.
      for (std::size_t j = i + 1; j <= i + 2 && j < static_cast<std::size_t>(size); ++j) {
        set.Erase(set.SlotAt(j));
      }
      if (i == 0) set.Insert(&pool[size]);
    }
    std::vector<int*> expected;
    for (int i = 0; i < size; i += 3) expected.push_back(&pool[i]);
    expected.push_back(&pool[size]);
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(set.SlotCount(), static_cast<std::size_t>(size) + 1);
    set.Unpin();
    EXPECT_EQ(Members(set), expected);
    if (size > 100) {
      EXPECT_EQ(set.SlotCount(), set.size());
    }
    for (int* p : expected) set.Erase(p);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.begin() == set.end());
  }
}

// Draining tells the members in arrival order, each already gone when told, while the members
// still to come are found; one erased by an earlier call is skipped, each of a large set is
// warmed before it is told, and the set is empty and usable afterwards. Sizes below and above the
// indexing threshold, with holes left by erasures before the drain.
TEST(InsertionOrderedSet, DrainsInArrivalOrder) {
  for (int size : {10, 100, 1000}) {
    SCOPED_TRACE(size);
    std::vector<int> pool(size);
    Set set;
    for (int i = 0; i < size; ++i) set.Insert(&pool[i]);
    std::vector<bool> member(size, true);
    for (int i = 1; i < size; i += 7) {
      set.Erase(&pool[i]);
      member[i] = false;
    }
    // Telling every fifth element erases the one three places on.
    auto takesAlong = [&](int i) { return i % 5 == 0 && i + 3 < size ? i + 3 : -1; };
    std::vector<int*> expected;
    for (int i = 0; i < size; ++i) {
      if (!member[i]) continue;
      expected.push_back(&pool[i]);
      if (takesAlong(i) >= 0) member[takesAlong(i)] = false;
    }
    std::vector<int*> warmed, told;
    set.Drain([&](int* p) { warmed.push_back(p); },
              [&](int* p) {
                const int i = static_cast<int>(p - pool.data());
                EXPECT_FALSE(set.Contains(p));
                // Fewer than 64 members are told without warming; more are each warmed first.
                if (size >= 64) {
                  EXPECT_NE(std::find(warmed.begin(), warmed.end(), p), warmed.end());
                }
                if (i + 1 < size) {
                  EXPECT_EQ(set.Contains(&pool[i + 1]), member[i + 1]);
                }
                if (takesAlong(i) >= 0) set.Erase(&pool[takesAlong(i)]);
                told.push_back(p);
              });
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.begin() == set.end());
    EXPECT_TRUE(set.Insert(&pool[0]));
    EXPECT_EQ(Members(set), std::vector<int*>{&pool[0]});
  }
}

}  // namespace
