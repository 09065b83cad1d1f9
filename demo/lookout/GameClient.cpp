/*
 * Caps the connection's queued output and passes a request on only while the socket is open.
 */
#include "GameClient.h"

#include "BkPacket.h"

GameClient::GameClient(BkIOReactor* reactor, IClientEvents* events)
    : BkPacketSocket(reactor, 4096, 16384), m_events(events) {
  SetOutputLimit(kOutputLimit);
}

void GameClient::SendRequest(const BkPacket& packet) {
  if (IsOpen()) SendPacket(&packet);
}
