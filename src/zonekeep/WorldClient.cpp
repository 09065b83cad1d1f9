/*
 * Sets up the base packet socket and stores a value; its event handlers are empty.
 */
#include "WorldClient.h"

WorldClient::WorldClient(BkIOReactor* reactor, int value)
    : BkPacketSocket(reactor, 4096, 16384), m_value(value) {}

void WorldClient::OnConnect() {}

void WorldClient::OnDisconnect(bool) {}

void WorldClient::OnError(int, const char*) {}

void WorldClient::OnPacket(BkPacket*) {}
