/*
 * Checks that a move state written with all flags comes back unchanged from the same packet, and
 * that one NaN or infinity in either vector makes a state unacceptable.
 */
#include "BkPacket.h"
#include "BkVector3.h"
#include "GameProtocol.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(GameProtocol, FullFlagsCarryEveryComponent) {
  const BkVector3 position(1, 2, 3);
  const BkVector3 direction(4, 5, 6);
  BkPacket packet(Brask::MSG_MOVE);
  WriteMoveState(&packet, Brask::kFullMoveState, &position, &direction);
  // One flag byte and six 4-byte floats: 1 + 6 * 4 = 25.
  EXPECT_EQ(packet.Size(), 25u);

  BkVector3 readPosition;
  BkVector3 readDirection;
  EXPECT_EQ(ReadMoveState(&packet, &readPosition, &readDirection), 15);
  EXPECT_EQ(readPosition, position);
  EXPECT_EQ(readDirection, direction);
}

TEST(GameProtocol, OnlyFiniteStatesAreAccepted) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  // The largest floats, negative zero and a subnormal count as finite. The six rows after them
  // each spoil a different component, so a check that skips one component fails.
  const struct {
    BkVector3 position;
    BkVector3 direction;
    bool finite;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, true},     {{-big, big, -0.0f}, {big, -big, 1e-45f}, true},
      {{nan, 0, 0}, {0, 0, 0}, false},  {{0, inf, 0}, {0, 0, 0}, false},
      {{0, 0, -inf}, {0, 0, 0}, false}, {{0, 0, 0}, {nan, 0, 0}, false},
      {{0, 0, 0}, {0, -inf, 0}, false}, {{0, 0, 0}, {0, 0, nan}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Brask::IsFiniteMoveState(c.position, c.direction), c.finite)
        << c.position.x << " " << c.position.y << " " << c.position.z << " / " << c.direction.x
        << " " << c.direction.y << " " << c.direction.z;
  }
}

}  // namespace
