#include "BkPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Body(const BkPacket& p) {
  return p.Empty() ? Bytes{} : Bytes(p.Content(), p.Content() + p.Size());
}

BkPacket FromBytes(const Bytes& bytes) {
  BkPacket p(1);
  if (!bytes.empty()) p.Append(bytes.data(), static_cast<unsigned int>(bytes.size()));
  return p;
}

TEST(Packet, FieldEncodings) {
  struct Case {
    const char* name;
    void (*append)(BkPacket&);
    Bytes bytes;
  };
  const Case cases[] = {
      {"bools",
       [](BkPacket& p) {
         p.AppendType(true);
         p.AppendType(false);
       },
       {1, 0}},
      {"u16", [](BkPacket& p) { p.AppendType(static_cast<unsigned short>(0x1234)); }, {0x34, 0x12}},
      {"i16", [](BkPacket& p) { p.AppendType(static_cast<short>(-2)); }, {0xFE, 0xFF}},
      {"i32", [](BkPacket& p) { p.AppendType(1); }, {1, 0, 0, 0}},
      {"u32", [](BkPacket& p) { p.AppendType(0xA1B2C3D4u); }, {0xD4, 0xC3, 0xB2, 0xA1}},
      {"i8", [](BkPacket& p) { p.AppendType(static_cast<signed char>(-1)); }, {0xFF}},
      {"u8", [](BkPacket& p) { p.AppendType(static_cast<unsigned char>(7)); }, {7}},
      {"i64",
       [](BkPacket& p) { p.AppendType(-2LL); },
       {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"u64", [](BkPacket& p) { p.AppendType(0x0102030405060708ULL); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"float", [](BkPacket& p) { p.AppendType(1.0f); }, {0, 0, 0x80, 0x3F}},
      {"double", [](BkPacket& p) { p.AppendType(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"string", [](BkPacket& p) { p.AppendType("ab"); }, {'a', 'b', 0}},
      {"empty string", [](BkPacket& p) { p.AppendType(""); }, {0}},
  };
  for (const Case& c : cases) {
    BkPacket p(5);
    c.append(p);
    EXPECT_EQ(Body(p), c.bytes) << c.name;
  }
}

// A count that takes the body past what the 32-bit cursors can hold is refused whole; worked out
// in 32 bits it would wrap round, shrink the body and copy 4 GiB into it.
TEST(Packet, AppendThatWouldOutgrowTheCursorsLeavesTheBody) {
  BkPacket p = FromBytes(Bytes(16, 0xAB));
  const unsigned char data[1] = {0};
  p.Append(data, 0xFFFFFFFFu - 7);
  EXPECT_EQ(Body(p), Bytes(16, 0xAB));
  p.AppendType(1);
  EXPECT_EQ(p.Size(), 20u);
}

TEST(Packet, RoundTripOfEveryType) {
  BkPacket p(30012, 64);
  EXPECT_EQ(p.Opcode(), 30012);
  p.AppendType(true);
  p.AppendType(static_cast<signed char>(-100));
  p.AppendType(static_cast<unsigned char>(200));
  p.AppendType(static_cast<short>(-30000));
  p.AppendType(static_cast<unsigned short>(60000));
  p.AppendType(-2000000000);
  p.AppendType(4000000000u);
  p.AppendType(-9000000000000000000LL);
  p.AppendType(18000000000000000000ULL);
  p.AppendType(-1.5f);
  p.AppendType(2.25);
  p.AppendType("hello");
  p.AppendType("");
  EXPECT_TRUE(p.ReadType(BkNetDataType<bool>()));
  EXPECT_EQ(p.ReadType(BkNetDataType<signed char>()), -100);
  EXPECT_EQ(p.ReadType(BkNetDataType<unsigned char>()), 200);
  EXPECT_EQ(p.ReadType(BkNetDataType<short>()), -30000);
  EXPECT_EQ(p.ReadType(BkNetDataType<unsigned short>()), 60000);
  EXPECT_EQ(p.ReadType(BkNetDataType<int>()), -2000000000);
  EXPECT_EQ(p.ReadType(BkNetDataType<unsigned int>()), 4000000000u);
  EXPECT_EQ(p.ReadType(BkNetDataType<long long>()), -9000000000000000000LL);
  EXPECT_EQ(p.ReadType(BkNetDataType<unsigned long long>()), 18000000000000000000ULL);
  EXPECT_EQ(p.ReadType(BkNetDataType<float>()), -1.5f);
  EXPECT_EQ(p.ReadType(BkNetDataType<double>()), 2.25);
  EXPECT_STREQ(p.ReadType(BkNetDataType<std::string>()), "hello");
  EXPECT_STREQ(p.ReadType(BkNetDataType<const char*>()), "");
  EXPECT_THROW(p.ReadType(BkNetDataType<unsigned char>()), BkPacketReadError);
}

TEST(Packet, AnyNonZeroByteReadsAsTrue) {
  BkPacket p = FromBytes({2, 0});
  EXPECT_TRUE(p.ReadType(BkNetDataType<bool>()));
  EXPECT_FALSE(p.ReadType(BkNetDataType<bool>()));
}

TEST(Packet, StringPointsIntoBodyAndUnterminatedTextReadsEmpty) {
  BkPacket p = FromBytes({'x', 0, 'a', 'b'});
  const char* x = p.ReadType(BkNetDataType<char*>());
  EXPECT_EQ(x, reinterpret_cast<const char*>(p.Content()));
  EXPECT_EQ(p.TestString(), 0u);
  EXPECT_STREQ(p.ReadType(BkNetDataType<std::string>()), "");
  // Nothing was consumed: the next numeric read starts at the unterminated text.
  EXPECT_EQ(p.ReadType(BkNetDataType<unsigned short>()), 'a' | ('b' << 8));
}

TEST(Packet, ReadPastEndThrowsWithOffsetAndKeepsCursor) {
  BkPacket p(1);
  p.AppendType(42);
  EXPECT_EQ(p.ReadType(BkNetDataType<int>()), 42);
  try {
    p.ReadType(BkNetDataType<unsigned char>());
    FAIL() << "no throw";
  } catch (const BkPacketReadError& e) {
    EXPECT_STREQ(e.What(), "read offset:4,1");
  }
  p.AppendType(static_cast<unsigned char>(9));
  EXPECT_EQ(p.ReadType(BkNetDataType<unsigned char>()), 9);  // cursor stayed at 4

  BkPacket q(1);
  q.AppendType(7LL);
  q.Read(4);
  try {
    q.ReadType(BkNetDataType<double>());
    FAIL() << "no throw";
  } catch (BkPacketReadError e) {  // by value: the copy keeps the text
    EXPECT_STREQ(e.What(), "read offset:4,8");
  }
}

TEST(Packet, ReadToBufferNeedsEnoughBytes) {
  BkPacket p = FromBytes({1, 2, 3, 4});
  unsigned char out[5] = {};
  EXPECT_FALSE(p.ReadToBuffer(out, 5));
  EXPECT_EQ(out[0], 0);
  ASSERT_TRUE(p.ReadToBuffer(out, 4));
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(p.ReadToBuffer(out, 1));
}

TEST(Packet, ClearResetsOpcodeBodyAndCursors) {
  BkPacket p(77);
  p.AppendType(5);
  p.ReadType(BkNetDataType<short>());
  p.Clear();
  EXPECT_EQ(p.Opcode(), 0);
  EXPECT_EQ(p.Size(), 0u);
  EXPECT_TRUE(p.Empty());
  try {
    p.ReadType(BkNetDataType<int>());
    FAIL() << "no throw";
  } catch (const BkPacketReadError& e) {
    EXPECT_STREQ(e.What(), "read offset:0,4");
  }
  p.AppendType(static_cast<unsigned char>(3));
  EXPECT_EQ(Body(p), Bytes{3});  // the write cursor went back to 0 too
}

TEST(Packet, CopyContinuesFromTheSameCursorWithItsOwnBody) {
  BkPacket p(9);
  p.AppendType(1);
  p.AppendType("copy");
  p.ReadType(BkNetDataType<int>());
  BkPacket q(p);
  BkPacket r;
  r = p;
  for (BkPacket* c : {&q, &r}) {
    EXPECT_EQ(c->Opcode(), 9);
    const char* text = c->ReadType(BkNetDataType<std::string>());
    EXPECT_STREQ(text, "copy");
    EXPECT_EQ(text, reinterpret_cast<const char*>(c->Content()) + 4);
  }
  EXPECT_STREQ(p.ReadType(BkNetDataType<std::string>()), "copy");
}

TEST(PacketReadError, CopiesAndNullText) {
  BkPacketReadError none(nullptr);
  EXPECT_STREQ(none.What(), "");
  BkPacketReadError a("first");
  BkPacketReadError b(a);
  none = a;
  const BkPacketReadError& self = a;
  a = self;
  EXPECT_STREQ(a.What(), "first");
  EXPECT_STREQ(b.What(), "first");
  EXPECT_STREQ(none.What(), "first");
  EXPECT_NE(b.What(), a.What());
}

}  // namespace
