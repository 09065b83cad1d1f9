#include "BkNetBuffer.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

namespace {

std::string Contents(const BkNetBuffer& b) {
  return b.Size() == 0 ? std::string()
                       : std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

std::string Bytes(unsigned int n, char first = 'a') {
  std::string s(n, '\0');
  for (unsigned int i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 26);
  return s;
}

TEST(NetBuffer, StartsWithoutBlockAndGrowsInPowersOfTwo) {
  BkNetBuffer empty(0);
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(empty.Capacity(), 0u);
  ASSERT_TRUE(empty.Add("0123456789", 10));
  EXPECT_EQ(empty.Capacity(), 256u);
  EXPECT_EQ(Contents(empty), "0123456789");

  struct Case {
    unsigned int initial, capacity;
  };
  for (Case c : {Case{1, 256}, Case{4096, 4096}, Case{5000, 8192}}) {
    BkNetBuffer b(c.initial);
    EXPECT_EQ(b.Capacity(), c.capacity) << c.initial;
    EXPECT_EQ(b.Size(), 0u);
  }
}

TEST(NetBuffer, AppendCompactsWhenTheGapIsEnough) {
  BkNetBuffer b;
  std::string data = Bytes(250);
  ASSERT_TRUE(b.Add(data.data(), 250));
  const unsigned char* block = b.Data();
  EXPECT_EQ(b.Remove(200), 200u);
  ASSERT_TRUE(b.Add("XYZ0123456", 10));
  EXPECT_EQ(b.Capacity(), 256u);
  EXPECT_EQ(b.Data(), block);
  EXPECT_EQ(Contents(b), data.substr(200) + "XYZ0123456");
}

TEST(NetBuffer, GrowthCountsTheGapAndCompacts) {
  BkNetBuffer b;
  std::string data = Bytes(150);
  ASSERT_TRUE(b.Add(data.data(), 150));
  b.Remove(100);
  std::string more = Bytes(200, 'A');
  ASSERT_TRUE(b.Add(more.data(), 200));
  EXPECT_EQ(b.Capacity(), 512u);
  EXPECT_EQ(Contents(b), data.substr(100) + more);
}

TEST(NetBuffer, RemoveAndClear) {
  BkNetBuffer b;
  ASSERT_TRUE(b.Add("0123456789", 10));
  const unsigned char* block = b.Data();
  EXPECT_EQ(b.Remove(3), 3u);
  EXPECT_EQ(Contents(b), "3456789");
  for (unsigned int n : {7u, 50u}) {
    b.Clear(false);
    ASSERT_TRUE(b.Add("0123456", 7));
    b.Remove(2);
    EXPECT_EQ(b.Remove(n), 0u);
    EXPECT_EQ(b.Size(), 0u);
    EXPECT_EQ(b.Data(), block);
  }
  b.Clear(false);
  EXPECT_EQ(b.Capacity(), 256u);
  EXPECT_EQ(b.Data(), block);
  b.Clear(true);
  EXPECT_EQ(b.Capacity(), 0u);
  EXPECT_EQ(b.Data(), nullptr);
  ASSERT_TRUE(b.Add("x", 1));
  EXPECT_EQ(b.Capacity(), 256u);
}

TEST(NetBuffer, GrowthThatWouldWrapFailsAndKeepsTheData) {
  BkNetBuffer b;
  ASSERT_TRUE(b.Add("abc", 3));
  EXPECT_FALSE(b.Add("x", 0xFFFFFFFFu));
  EXPECT_EQ(b.Append(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(Contents(b), "abc");
}

TEST(NetBuffer, AddingNothingSucceedsAndChangesNothing) {
  BkNetBuffer noBlock;
  EXPECT_TRUE(noBlock.Add("x", 0));
  EXPECT_EQ(noBlock.Capacity(), 0u);
  EXPECT_EQ(noBlock.Data(), nullptr);
  BkNetBuffer b;
  ASSERT_TRUE(b.Add("abc", 3));
  EXPECT_TRUE(b.Add(nullptr, 0));
  EXPECT_EQ(Contents(b), "abc");
  EXPECT_EQ(b.Capacity(), 256u);
}

TEST(NetBuffer, AppendCountsTheRoomItHandsOut) {
  BkNetBuffer b;
  ASSERT_TRUE(b.Add("ab", 2));
  unsigned char* room = b.Append(3);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room, b.Data() + 2);
  std::memcpy(room, "cde", 3);
  EXPECT_EQ(Contents(b), "abcde");
}

TEST(NetBuffer, ReadAmount) {
  struct Case {
    int pending, limit;
    unsigned int capacity;
    int amount;
  };
  const Case cases[] = {
      {100, 4096, 4096, 100},  {0, 4096, 4096, 4096},     {-1, 4096, 4096, 4096},
      {0, -1, 4096, 8192},     {100000, -1, 4096, 16384}, {100000, -1, 1024, 8192},
      {100000, 4096, 0, 4096}, {9000, 20000, 256, 9000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BkNetBuffer::ReadAmount(c.pending, c.limit, c.capacity), c.amount)
        << c.pending << " " << c.limit << " " << c.capacity;
}

TEST(NetBuffer, ReadAppendsWhatIsWaitingAndReportsTheEnd) {
  LoopbackPair pair;
  BkNetBuffer b;
  ASSERT_TRUE(b.Add("old", 3));
  std::string data = Bytes(100);
  ASSERT_TRUE(SendAll(pair.client, data));
  int got = 0;
  while (got < 100) {
    int r = b.Read(static_cast<unsigned int>(pair.server), 4096);
    ASSERT_GT(r, 0);
    got += r;
  }
  EXPECT_EQ(Contents(b), "old" + data);
  close(pair.TakeClient());
  EXPECT_EQ(b.Read(static_cast<unsigned int>(pair.server), 4096), 0);
  EXPECT_EQ(b.Size(), 103u);
}

TEST(NetBuffer, WriteKeepsWhatTheSocketDidNotTake) {
  LoopbackPair pair;
  MakeNonblocking(pair.server);
  BkNetBuffer b;
  std::string data = Bytes(8 << 20);
  ASSERT_TRUE(b.Add(data.data(), static_cast<unsigned int>(data.size())));
  // The peer reads nothing, but the kernel may still move bytes on between two writes: write
  // until the socket would block, checking what stays after each write.
  size_t written = 0;
  int r;
  while ((r = b.Write(static_cast<unsigned int>(pair.server))) > 0) {
    written += static_cast<size_t>(r);
    ASSERT_LT(written, data.size());
    ASSERT_EQ(b.Size(), data.size() - written);
    ASSERT_EQ(b.Data()[0], static_cast<unsigned char>(data[written]));
  }
  EXPECT_EQ(r, -1);  // full: would block
  EXPECT_GT(written, 0u);
  EXPECT_EQ(b.Size(), data.size() - written);
}

}  // namespace
