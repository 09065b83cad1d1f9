#pragma once

#include "BkPacketSocket.h"

// The connection to the world server of the cluster; this server never opens one, and its events
// do nothing.
class WorldClient : public BkPacketSocket {
public:
  WorldClient(BkIOReactor* reactor, int value);

  void OnConnect() override;
  void OnDisconnect(bool timedOut) override;
  void OnError(int code, const char* text) override;
  void OnPacket(BkPacket* packet) override;

private:
  [[maybe_unused]] int m_value;  // kept for whoever builds on this client; read nowhere yet
};
