#pragma once

#include "BkEvent.h"
#include "BkNetExport.h"
#include "BkSocketLayer.h"

#include <sys/socket.h>

#include <vector>

class BkIOReactor;
class BkSocket;

// Opens outgoing connections for sockets the caller owns: blocking, or queued and tried with
// non-blocking connects on a 500 ms one-shot timer until each one connects or is cancelled.
class BK_NET_API BkSocketConnector {
public:
  // One queued connect.
  struct SocketInfo {
    explicit SocketInfo(BkSocket* s) : fd(INVALID_SOCKET), socket(s), retry(0) {}
    SOCKET fd;         // descriptor of the current attempt, or INVALID_SOCKET
    BkSocket* socket;  // opened once connected; not owned
    int retry;         // failed attempts with the current descriptor
  };

  static constexpr unsigned int kRetryMs = 500;
  // Failed attempts after which a fresh descriptor is tried.
  static constexpr int kMaxRetry = 15;

  explicit BkSocketConnector(BkIOReactor* reactor);
  virtual ~BkSocketConnector();
  BkSocketConnector(const BkSocketConnector&) = delete;
  BkSocketConnector& operator=(const BkSocketConnector&) = delete;

  bool Connect(BkSocket* socket, sockaddr* addr);
  bool StartAsyncConnect(BkSocket* socket, sockaddr* addr);
  // One attempt for every queued socket; run by the timer.
  void OnTimer();
  // Cancels the queued connect of `socket`, or of every socket when null.
  void Stop(BkSocket* socket);

private:
  void StartTimer();
  bool AsyncConnect(SocketInfo* info);
  bool AddSocket(BkSocket* socket);
  void RemoveSocket(BkSocket* socket);
  SocketInfo* Find(BkSocket* socket);

  BkIOReactor* m_reactor;
  std::vector<SocketInfo> m_sockets;
  BkEvent m_timer;
};
