// The connection to the region server: hands every socket event to the application and carries
// its requests. Requests made while the connection is closed are dropped.
#pragma once

#include "BkPacketSocket.h"
#include "GameSession.h"

class IClientEvents {
public:
  virtual ~IClientEvents() = default;
  virtual void OnConnected() = 0;
  virtual void OnDisconnected() = 0;
  virtual void OnError(int code, const char* text) = 0;
  virtual void HandlePacket(BkPacket* packet) = 0;
};

class GameClient : public BkPacketSocket, public IRequestSender {
public:
  // Requests do not pile up behind a server that stopped reading: past this the connection ends.
  static constexpr unsigned kOutputLimit = 64u << 10;

  GameClient(BkIOReactor* reactor, IClientEvents* events);

  void OnConnect() override { m_events->OnConnected(); }
  // Nothing reconnects: the descriptor and both buffers go at once, so later requests are dropped.
  void OnDisconnect(bool) override {
    m_events->OnDisconnected();
    Release();
  }
  void OnError(int code, const char* text) override { m_events->OnError(code, text); }
  void OnPacket(BkPacket* packet) override { m_events->HandlePacket(packet); }
  void SendRequest(const BkPacket& packet) override;

private:
  IClientEvents* m_events;
};
