#pragma once

#include "BkPacketSocket.h"

// The connection to the world server of the cluster; this server never opens one.
class WorldClient : public BkPacketSocket {
public:
  WorldClient(BkIOReactor* reactor, int value)
      : BkPacketSocket(reactor, 4096, 16384), m_value(value) {}

  void OnConnect() override {}
  void OnDisconnect(bool) override {}
  void OnError(int, const char*) override {}
  void OnPacket(BkPacket*) override {}

private:
  int m_value;
};
