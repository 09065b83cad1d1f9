/*
 * Pins the bytes of entity reports and left views, the reuse of encoded packets by
 * EntityReportCache, and the way ReadMoveRequest applies a body to a position and direction.
 * Literal byte lists fix the encoders' output, which lets the cache tests use MakeEntityReport and
 * MakeLeftView as their reference. The move cases all run through one parameterized test that
 * starts from the same old state, so it shows which fields a body changed.
 */
#include "GameMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Returns a copy, so the bytes outlive the packet; newcomerBody is taken from a temporary one.
Bytes BodyOf(const BkPacket& packet) {
  return Bytes(packet.Content(), packet.Content() + packet.Size());
}

// Copies the float in the machine's own byte order, which matches the wire on a little-endian
// machine.
void AppendFloat(Bytes* bytes, float value) {
  unsigned char raw[4];
  std::memcpy(raw, &value, 4);
  bytes->insert(bytes->end(), raw, raw + 4);
}

BkPacket MovePacket(const Bytes& body) {
  BkPacket packet(Brask::MSG_MOVE);
  // data() of an empty vector may be null, so an empty body never reaches Append.
  if (!body.empty()) {
    packet.Append(body.data(), static_cast<unsigned>(body.size()));
  }
  return packet;
}

// A block: flags, then the given floats as they would follow it.
Bytes Block(unsigned char flags, const std::vector<float>& floats) {
  // Braces make one element holding the flags; parentheses would make that many zero bytes. Flags
  // and floats are not matched up here, which lets a case build a body that is too short.
  Bytes bytes{flags};
  for (float f : floats) {
    AppendFloat(&bytes, f);
  }
  return bytes;
}

TEST(GameMessages, EntityReportMatchesTheWireLayout) {
  const BkPacket packet =
      Brask::MakeEntityReport(Brask::MSG_MOVE, 21, BkVector3(1, 2, 3), BkVector3(0, 0.5f, 0));
  EXPECT_EQ(packet.Opcode(), 30012);
  // The id 21 as four bytes, low byte first, the flags 0x0F, then six floats: 4 + 1 + 24 = 29
  // bytes. The 1 of the position is 00 00 80 3F and the 0.5 of the direction 00 00 00 3F.
  const Bytes expected{0x15, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x80, 0x3F, 0x00,
                       0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(BodyOf(packet), expected);
}

// The numbers are written out because clients depend on them: renumbering a constant would still
// compile and must fail here.
TEST(GameMessages, ReportsCarryTheirOpcodes) {
  EXPECT_EQ(Brask::MSG_PLAYER_REQUEST, 30001);
  EXPECT_EQ(Brask::MakeEntityReport(Brask::MSG_ENTER_VIEW, 1, {}, {}).Opcode(), 30013);
  EXPECT_EQ(Brask::MakeEntityReport(Brask::MSG_PLAYER_CREATED, 1, {}, {}).Opcode(), 30015);
  EXPECT_EQ(Brask::MakeEntityReport(Brask::MSG_PLAYER_CREATED, 1, {}, {}).Size(), 29u);
}

TEST(GameMessages, ReportCacheAlwaysGivesTheFreshEncoding) {
  struct Report {
    unsigned short opcode;
    int id;
    BkVector3 position;
    BkVector3 direction;
  };
  // Each step changes one thing from the one before, or nothing; -0 and 0 differ on the wire. A
  // left view (its position unused) asks for GetLeftView, between reports about the same id.
  const Report steps[] = {
      {Brask::MSG_MOVE, 7, {1, 2, 3}, {0, 0.5f, 0}},
      {Brask::MSG_MOVE, 7, {1, 2, 3}, {0, 0.5f, 0}},
      {Brask::MSG_ENTER_VIEW, 7, {1, 2, 3}, {0, 0.5f, 0}},
      {Brask::MSG_ENTER_VIEW, 8, {1, 2, 3}, {0, 0.5f, 0}},
      {Brask::MSG_ENTER_VIEW, 8, {1, 2, 4}, {0, 0.5f, 0}},
      {Brask::MSG_ENTER_VIEW, 8, {1, 2, 4}, {0, 0.5f, 1}},
      {Brask::MSG_ENTER_VIEW, 8, {1, 2, 4}, {-0.0f, 0.5f, 1}},
      {Brask::MSG_MOVE, 8, {1, 2, 4}, {-0.0f, 0.5f, 1}},
      {Brask::MSG_LEAVE_VIEW, 8, {}, {}},
      {Brask::MSG_LEAVE_VIEW, 8, {}, {}},
      {Brask::MSG_LEAVE_VIEW, 9, {}, {}},
      {Brask::MSG_MOVE, 9, {1, 2, 4}, {-0.0f, 0.5f, 1}},
      {Brask::MSG_LEAVE_VIEW, 9, {}, {}},
      {Brask::MSG_MOVE, 9, {1, 2, 4}, {-0.0f, 0.5f, 1}},
      // Two reports taking turns, then one of them changing while the other is newer.
      {Brask::MSG_ENTER_VIEW, 10, {5, 5, 5}, {0, 1, 0}},
      {Brask::MSG_ENTER_VIEW, 11, {6, 6, 6}, {0, 1, 0}},
      {Brask::MSG_ENTER_VIEW, 10, {5, 5, 5}, {0, 1, 0}},
      {Brask::MSG_ENTER_VIEW, 11, {6, 6, 6}, {0, 1, 0}},
      {Brask::MSG_ENTER_VIEW, 10, {5, 5, 7}, {0, 1, 0}},
      {Brask::MSG_ENTER_VIEW, 11, {6, 6, 6}, {0, 1, 0}},
      {Brask::MSG_ENTER_VIEW, 10, {5, 5, 5}, {0, 1, 0}},
      {Brask::MSG_LEAVE_VIEW, 11, {}, {}},
      {Brask::MSG_ENTER_VIEW, 11, {6, 6, 6}, {0, 1, 0}},
      {Brask::MSG_MOVE, 10, {5, 5, 5}, {0, 1, 0}},
  };
  // One cache serves all steps, so each answer is given with the earlier packets still around; a
  // new cache per step could never hand out a stale one.
  Brask::EntityReportCache cache;
  for (const Report& r : steps) {
    const bool left = r.opcode == Brask::MSG_LEAVE_VIEW;
    const BkPacket& got =
        left ? cache.GetLeftView(r.id) : cache.Get(r.opcode, r.id, r.position, r.direction);
    const BkPacket fresh = left ? Brask::MakeLeftView(r.id)
                                : Brask::MakeEntityReport(r.opcode, r.id, r.position, r.direction);
    EXPECT_EQ(got.Opcode(), fresh.Opcode());
    // Compared as bytes, because 0 and -0 are equal as floats: when direction x turns to -0, its
    // last byte goes from 0x00 to 0x80, and a packet reused on float equality fails here.
    EXPECT_EQ(BodyOf(got), BodyOf(fresh));
  }
}

// The report about an entity entering a crowd outlives the report about a member that follows
// it, and is handed out again rather than encoded anew.
TEST(GameMessages, ReportCacheKeepsTwoReportsTakingTurns) {
  Brask::EntityReportCache cache;
  // The address is kept because equal bytes alone could not tell a reused packet from one encoded
  // again.
  const BkPacket* newcomer = &cache.Get(Brask::MSG_ENTER_VIEW, 1, {1, 0, 1}, {});
  const Bytes newcomerBody =
      BodyOf(Brask::MakeEntityReport(Brask::MSG_ENTER_VIEW, 1, {1, 0, 1}, {}));
  // Each round ends by asking for the newcomer, so when member 3 comes, member 2 is the report
  // unused for longer and the newcomer has to stay.
  for (int member = 2; member < 5; ++member) {
    const BkPacket& about = cache.Get(Brask::MSG_ENTER_VIEW, member, {2, 0, 2}, {});
    EXPECT_NE(&about, newcomer);
    // Checked before the newcomer is asked for again, as that call could encode it anew and hide
    // that the member had overwritten it.
    EXPECT_EQ(BodyOf(*newcomer), newcomerBody);
    EXPECT_EQ(&cache.Get(Brask::MSG_ENTER_VIEW, 1, {1, 0, 1}, {}), newcomer);
  }
}

TEST(GameMessages, LeftViewIsTheIdAlone) {
  const BkPacket packet = Brask::MakeLeftView(5);
  EXPECT_EQ(packet.Opcode(), 30014);
  // The parentheses keep the commas between the braces from splitting the macro's arguments.
  EXPECT_EQ(BodyOf(packet), (Bytes{0x05, 0x00, 0x00, 0x00}));
}

struct MoveCase {
  // Also the suffix of the generated test's name, so it must be unique and hold no spaces or
  // punctuation.
  const char* name;
  Bytes body;
  bool accepted;
  BkVector3 position;   // expected afterwards
  BkVector3 direction;  // expected afterwards
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of MoveCase.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// No case sends these position values, and none of them is zero, so a component that was
// overwritten or cleared cannot pass for an untouched one.
const BkVector3 kOldPosition(7, 8, 9);
const BkVector3 kOldDirection(0.1f, 0.2f, 0.3f);

class MoveRequest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveRequest, ReadsOverTheCurrentState) {
  const MoveCase& c = GetParam();
  BkPacket packet = MovePacket(c.body);
  BkVector3 position = kOldPosition;
  BkVector3 direction = kOldDirection;
  EXPECT_EQ(Brask::ReadMoveRequest(&packet, &position, &direction), c.accepted);
  // Checked for rejected bodies too. InfiniteDirection carries a valid position (1, 2, 3) before
  // its bad value, yet (7, 8, 9) must remain, so nothing may be stored until the whole body has
  // passed.
  EXPECT_EQ(position, c.position);
  EXPECT_EQ(direction, c.direction);
}

// The flags decide how many floats must follow. Flag 1 needs three, 13 bytes in all, so
// PositionCutShort with 9 is refused, while TrailingBytesIgnored has 17 and the last four go
// unread. 0x14 is 0x10 + 0x04: the 0x04 bit takes one float into direction y, and 0x10 asks for
// nothing.
INSTANTIATE_TEST_SUITE_P(
    GameMessages, MoveRequest,
    testing::Values(
        MoveCase{"Full", Block(15, {5, 25, 5, 1, 2, 3}), true, {5, 25, 5}, {1, 2, 3}},
        MoveCase{"PositionOnly", Block(1, {5, 25, 5}), true, {5, 25, 5}, kOldDirection},
        MoveCase{
            "YawOnlyHighBitsIgnored", Block(0x14, {1.5f}), true, kOldPosition, {0.1f, 1.5f, 0.3f}},
        MoveCase{"FlagsZeroChangesNothing", Bytes{0}, true, kOldPosition, kOldDirection},
        MoveCase{"TrailingBytesIgnored", Block(1, {1, 2, 3, 4}), true, {1, 2, 3}, kOldDirection},
        MoveCase{"EmptyBody", Bytes{}, false, kOldPosition, kOldDirection},
        MoveCase{"TwentyByteBody", Block(15, {5, 25, 5, 1, 2}), false, kOldPosition, kOldDirection},
        MoveCase{"PositionCutShort", Block(1, {5, 25}), false, kOldPosition, kOldDirection},
        MoveCase{"NaNPosition", Block(1, {kNaN, 0, 0}), false, kOldPosition, kOldDirection},
        MoveCase{"InfinitePosition", Block(1, {0, 0, -kInf}), false, kOldPosition, kOldDirection},
        MoveCase{"InfiniteDirection", Block(15, {1, 2, 3, 0, kInf, 0}), false, kOldPosition,
                 kOldDirection}),
    [](const testing::TestParamInfo<MoveCase>& tested) { return tested.param.name; });

}  // namespace
