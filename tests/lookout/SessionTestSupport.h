// Fakes for the session: a sender that keeps every request and an input state set by the test.
#pragma once

#include "BkPacket.h"
#include "GameProtocol.h"
#include "GameSession.h"

#include <set>
#include <vector>

class RecordingSender : public IRequestSender {
public:
  void SendRequest(const BkPacket& packet) override { sent.push_back(packet); }
  std::vector<BkPacket> sent;
};

class FakeInput : public IInputState {
public:
  bool IsHeld(InputKey key) const override { return held.count(key) != 0; }
  POINT GetCursor() const override { return cursor; }
  std::set<InputKey> held;
  POINT cursor{0, 0};
};

// A server message: the id, then a movement-state block with position and all of direction.
BkPacket Report(unsigned short opcode, int id, const BkVector3& position,
                const BkVector3& direction);
BkPacket LeftView(int id);
