#pragma once

#include "BkEvent.h"
#include "BkNetExport.h"
#include "BkSocket.h"

class BkIOReactor;

// Makes the socket objects of accepted connections; null refuses the connection.
struct BK_NET_API BkISocketCreator {
  BkISocketCreator() {}
  virtual ~BkISocketCreator() {}
  virtual BkSocket* CreateSocket(BkIOReactor* reactor) = 0;
};

// Listens on one IPv4 address and owns every socket it accepts until the socket closes or the
// acceptor stops. The listening descriptor is non-blocking; when accept runs out of descriptors
// the acceptor stops listening for a moment instead of spinning on a ready listener.
class BK_NET_API BkSocketAcceptor : public ISocketRemover {
public:
  // How long accepting pauses after accept found no free descriptor.
  static constexpr unsigned int kPauseMs = 100;
  // Connections taken per readiness: enough to drain a burst, few enough to keep serving the rest.
  static constexpr int kAcceptBatch = 64;
  // Keepalive of accepted connections: a peer whose machine is gone is given up about two minutes
  // after it last answered.
  static constexpr int kKeepAliveIdleSec = 60;
  static constexpr int kKeepAliveIntervalSec = 10;
  static constexpr int kKeepAliveProbes = 6;

  BkSocketAcceptor(BkIOReactor* reactor, BkISocketCreator* creator, unsigned int timeout);
  ~BkSocketAcceptor() override;
  BkSocketAcceptor(const BkSocketAcceptor&) = delete;
  BkSocketAcceptor& operator=(const BkSocketAcceptor&) = delete;

  bool Listen(sockaddr* addr);
  // Stops listening and deletes every accepted socket without telling them.
  void Stop();
  // Takes the waiting connections, at most kAcceptBatch of them.
  void OnAccept();
  void OnResume();
  int ClientNum() { return m_nsocket; }
  void OnRemove(BkSocket* socket) override;

private:
  // False when no connection could be taken.
  bool AcceptOne();
  void Link(BkSocket* socket);
  void Unlink(BkSocket* socket);

  BkIOReactor* m_reactor;
  BkISocketCreator* m_creator;
  SOCKET m_socket;
  unsigned int m_timeout;
  BkEvent m_event;
  BkEvent m_resumeTimer;
  int m_family;
  BkSocket* m_sockets;
  int m_nsocket;
};
