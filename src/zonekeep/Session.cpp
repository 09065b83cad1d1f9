/*
 * Turns socket events into log lines and calls on the region server, passing the session itself so
 * that the server knows which connection is meant.
 */
#include "Session.h"

#include "BkLoggerManager.h"
#include "GameLog.h"
#include "RegionServer.h"

namespace {

BkLogger* SocketLogger() { return BkLoggerManager::GetLogger("socket"); }

}  // namespace

Session::Session(BkIOReactor* reactor, RegionServer* server)
    : BkPacketSocket(reactor, 4096, 16384), m_server(server), m_entityId(0) {
  SetOutputLimit(kOutputLimit);
}

void Session::OnConnect() { Brask::LogLine(SocketLogger(), BK_LOG_INFO, "client connect"); }

// The flag is ignored, so a timed-out connection is logged and reported like any other close.
void Session::OnDisconnect(bool) {
  Brask::LogLine(SocketLogger(), BK_LOG_INFO, "client disconnect");
  m_server->OnSessionClosed(this);
}

void Session::OnError(int code, const char* text) {
  Brask::LogLine(SocketLogger(), BK_LOG_INFO, "client error(", code, ")", text);
}

void Session::OnPacket(BkPacket* packet) { m_server->HandlePacket(this, packet); }
