// ReadMoveState over an arbitrary body, one block after another until the body ends.
// Each block must store exactly the components its flags select, leave the others untouched,
// throw at the first field that the body cannot hold (keeping the components read before it),
// and be written back by WriteMoveState byte for byte.
#include "BkFuzzCheck.h"
#include "BkMoveState.h"
#include "BkPacket.h"
#include "BkVector3.h"
#include "GameProtocol.h"

#include <cstring>
#include <vector>

namespace {

// A float pattern no block is likely to hold, so an untouched component is recognisable.
const uint32_t kUntouched = 0x7FA5A5A5u;

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

uint32_t BodyBits(const std::vector<uint8_t>& body, size_t at) {
  uint32_t bits;
  std::memcpy(&bits, body.data() + at, sizeof(bits));
  return bits;
}

// Reads the block at pos; returns its length, or 0 once the body has ended inside it.
size_t CheckBlock(BkPacket& packet, const std::vector<uint8_t>& body, size_t pos, BkPacket& echo) {
  BkVector3 position(FromBits(kUntouched), FromBits(kUntouched), FromBits(kUntouched));
  BkVector3 direction = position;
  float* const components[6] = {&position.x,  &position.y,  &position.z,
                                &direction.x, &direction.y, &direction.z};

  if (pos == body.size()) {
    try {
      ReadMoveState(&packet, &position, &direction);
    } catch (const BkPacketReadError&) {
      for (float* c : components) BK_FUZZ_CHECK(Bits(*c) == kUntouched);
      return 0;
    }
    BK_FUZZ_CHECK(!"an empty body gave a block");
  }

  const uint8_t flags = body[pos];
  const bool selected[6] = {
      (flags & MOVE_STATE_POSITION) != 0,    (flags & MOVE_STATE_POSITION) != 0,
      (flags & MOVE_STATE_POSITION) != 0,    (flags & MOVE_STATE_DIRECTION_X) != 0,
      (flags & MOVE_STATE_DIRECTION_Y) != 0, (flags & MOVE_STATE_DIRECTION_Z) != 0};
  size_t length = 1;
  for (bool s : selected) length += s ? 4 : 0;
  const bool complete = pos + length <= body.size();

  bool threw = false;
  try {
    BK_FUZZ_CHECK(ReadMoveState(&packet, &position, &direction) == flags);
  } catch (const BkPacketReadError&) {
    threw = true;
  }
  BK_FUZZ_CHECK(threw == !complete);

  size_t at = pos + 1;
  for (int i = 0; i < 6; ++i) {
    if (!selected[i]) {
      BK_FUZZ_CHECK(Bits(*components[i]) == kUntouched);
    } else if (at + 4 <= body.size()) {
      BK_FUZZ_CHECK(Bits(*components[i]) == BodyBits(body, at));
      at += 4;
    } else {
      BK_FUZZ_CHECK(Bits(*components[i]) == kUntouched);  // at or after the failing field
    }
  }
  if (!complete) return 0;

  const unsigned before = echo.Size();
  WriteMoveState(&echo, flags, &position, &direction);
  if (flags == 0) {
    BK_FUZZ_CHECK(echo.Size() == before);  // an absent block writes nothing
  } else {
    BK_FUZZ_CHECK(echo.Size() - before == length);
    BK_FUZZ_CHECK(std::memcmp(echo.Content() + before, body.data() + pos, length) == 0);
  }
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> body(data, data + size);
  BkPacket packet(Brask::MSG_MOVE);
  if (size > 0) packet.Append(data, static_cast<unsigned>(size));
  BkPacket echo(Brask::MSG_MOVE);

  size_t pos = 0;
  for (;;) {
    const size_t length = CheckBlock(packet, body, pos, echo);
    if (length == 0) break;
    pos += length;
  }
  return 0;
}
