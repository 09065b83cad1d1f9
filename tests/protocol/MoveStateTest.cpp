/*
 * Pins down the bytes of a move state: a flag byte, then the selected floats in little-endian
 * order. Body and PacketOf turn packets into byte vectors and back, so writer and reader are each
 * held against literal bytes and not just against each other. Bit 0 selects the whole position,
 * bits 1 to 3 the direction's x, y and z; higher bits are carried along but select nothing.
 */
#include "BkMoveState.h"
#include "BkPacket.h"
#include "BkVector3.h"
#include "GameProtocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> Body(const BkPacket& packet) {
  if (packet.Size() == 0) {
    return {};
  }
  return std::vector<unsigned char>(packet.Content(), packet.Content() + packet.Size());
}

BkPacket PacketOf(const std::vector<unsigned char>& bytes) {
  BkPacket packet(Brask::MSG_MOVE);
  if (!bytes.empty()) {
    packet.Append(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  return packet;
}

void ExpectVector(const BkVector3& v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

// All four low bits set, then 1, 2, 3 and 0, 0.5, 0. For example, 1.0f is 0x3F800000 and is stored
// as 00 00 80 3F.
const std::vector<unsigned char> kFullBlock = {0x0F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,
                                               0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00};

TEST(MoveState, WritesTheSelectedComponentsLittleEndian) {
  const BkVector3 position(1, 2, 3);
  const BkVector3 direction(0, 0.5f, 0);
  BkPacket full;
  WriteMoveState(&full, 15, &position, &direction);
  EXPECT_EQ(Body(full), kFullBlock);

  BkPacket none;
  // Without flags not even the flag byte is written.
  WriteMoveState(&none, 0, nullptr, nullptr);
  EXPECT_EQ(none.Size(), 0u);

  // Bits 1, 2 and 4: no position is read, so a null position is fine.
  BkPacket some;
  WriteMoveState(&some, 0x16, nullptr, &direction);
  EXPECT_EQ(Body(some), (std::vector<unsigned char>{0x16, 0, 0, 0, 0, 0, 0, 0, 0x3F}));

  BkPacket onlyZ;
  // Of the bits in 0xF8 only bit 3 selects a float: z, which is 3 here, or 0x40400000.
  WriteMoveState(&onlyZ, 0xF8, nullptr, &position);
  EXPECT_EQ(Body(onlyZ), (std::vector<unsigned char>{0xF8, 0x00, 0x00, 0x40, 0x40}));
}

TEST(MoveState, ReadsBackWhatWasWritten) {
  BkPacket packet = PacketOf(kFullBlock);
  BkVector3 position(9, 9, 9);
  BkVector3 direction(9, 9, 9);
  EXPECT_EQ(ReadMoveState(&packet, &position, &direction), 15);
  ExpectVector(position, 1, 2, 3);
  ExpectVector(direction, 0, 0.5f, 0);
  // All 25 bytes have been read, so one more byte is too many.
  EXPECT_THROW(packet.ReadType(BkNetDataType<unsigned char>()), BkPacketReadError);
}

TEST(MoveState, UnselectedComponentsKeepTheirValues) {
  BkPacket positionOnly = PacketOf({0x01, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40});
  BkVector3 position(7, 7, 7);
  BkVector3 direction(4, 5, 6);
  EXPECT_EQ(ReadMoveState(&positionOnly, &position, &direction), 1);
  ExpectVector(position, 1, 2, 3);
  ExpectVector(direction, 4, 5, 6);

  // 0xA4 has bits 2, 5 and 7 set, so just y is read: 0xBF800000 is -1.
  BkPacket yAndHighBits = PacketOf({0xA4, 0x00, 0x00, 0x80, 0xBF});
  EXPECT_EQ(ReadMoveState(&yAndHighBits, &position, &direction), 0xA4);
  ExpectVector(position, 1, 2, 3);
  ExpectVector(direction, 4, -1, 6);
}

TEST(MoveState, ShortBodyThrowsAfterStoringWhatWasRead) {
  // Dropping the last float leaves 1 + 5 * 4 = 21 bytes. The read of z then fails at offset 21
  // wanting 4 bytes, and z keeps its 8.
  std::vector<unsigned char> bytes(kFullBlock.begin(), kFullBlock.end() - 4);
  BkPacket packet = PacketOf(bytes);
  BkVector3 position;
  BkVector3 direction(8, 8, 8);
  try {
    ReadMoveState(&packet, &position, &direction);
    FAIL() << "no BkPacketReadError";
  } catch (const BkPacketReadError& error) {
    EXPECT_STREQ(error.What(), "read offset:21,4");
  }
  ExpectVector(position, 1, 2, 3);
  ExpectVector(direction, 0, 0.5f, 8);

  BkPacket empty;
  BkVector3 untouched(3, 3, 3);
  // The flag byte itself is absent, so the read throws before it stores anything.
  EXPECT_THROW(ReadMoveState(&empty, &untouched, &untouched), BkPacketReadError);
  ExpectVector(untouched, 3, 3, 3);
}

}  // namespace
