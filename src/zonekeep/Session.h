#pragma once

#include "BkPacketSocket.h"
#include "MoveFold.h"

class RegionServer;

// One client connection: logs its events on the "socket" logger and hands every packet and its
// close to the region server.
class Session : public BkPacketSocket {
public:
  // Output a client may leave unread before its connection is ended. A whole crowd entering its
  // view at once is some 50 KB, so this is ample for a client that reads, and it bounds what a
  // client that does not read costs the server.
  static constexpr unsigned int kOutputLimit = 1u << 20;

  Session(BkIOReactor* reactor, RegionServer* server);

  // The player entity bound to this connection; 0 while there is none.
  int EntityID() const { return m_entityId; }
  void SetEntityID(int id) { m_entityId = id; }
  // What this connection's move requests have cost the current tick.
  Brask::MoveBudget* Moves() { return &m_moves; }

  void OnConnect() override;
  void OnDisconnect(bool timedOut) override;
  void OnError(int code, const char* text) override;
  void OnPacket(BkPacket* packet) override;

private:
  RegionServer* m_server;
  int m_entityId;
  Brask::MoveBudget m_moves;
};
