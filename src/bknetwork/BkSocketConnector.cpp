#include "BkSocketConnector.h"

#include "BkIOReactor.h"
#include "BkNetUtils.h"
#include "BkSocket.h"

#include <netinet/in.h>

#include <algorithm>

namespace {

void OnConnectTimer(int, short, void* arg) { static_cast<BkSocketConnector*>(arg)->OnTimer(); }

}  // namespace

BkSocketConnector::BkSocketConnector(BkIOReactor* reactor)
    : m_reactor(reactor), m_timer(reactor, reactor->NewTimer(nullptr, nullptr)) {}

BkSocketConnector::~BkSocketConnector() { Stop(nullptr); }

bool BkSocketConnector::Connect(BkSocket* socket, sockaddr* addr) {
  if (socket->IsOpen() || addr->sa_family != AF_INET) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (connect(fd, addr, sizeof(sockaddr_in)) != 0) {
    BkCloseSocket(static_cast<SOCKET>(fd));
    return false;
  }
  socket->SetAddress(addr);
  if (socket->Open(static_cast<unsigned int>(fd), 0)) return true;
  BkCloseSocket(static_cast<SOCKET>(fd));
  return false;
}

bool BkSocketConnector::StartAsyncConnect(BkSocket* socket, sockaddr* addr) {
  if (socket->IsOpen() || !AddSocket(socket)) return false;
  socket->SetAddress(addr);
  StartTimer();
  return true;
}

void BkSocketConnector::StartTimer() {
  if (m_reactor->IsTimerPending(m_timer.Get())) return;
  m_reactor->SetTimer(m_timer.Get(), OnConnectTimer, this);
  m_reactor->AddTimer(m_timer.Get(), 0, kRetryMs);
}

bool BkSocketConnector::AsyncConnect(SocketInfo* info) {
  sockaddr* addr = info->socket->GetAddress();
  if (addr == nullptr || (addr->sa_family != AF_INET && addr->sa_family != AF_INET6)) return false;
  if (info->fd == INVALID_SOCKET) {
    int fd = ::socket(addr->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    info->fd = static_cast<SOCKET>(fd);
    BkNetUtils::SetNonblock(info->fd, true);
    BkNetUtils::TCPSetNodelay(info->fd, true);
  }
  socklen_t len = addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
  if (connect(static_cast<int>(info->fd), addr, len) == 0) return true;
  // In progress (would-block, in progress, already) or failed: not connected yet, tried again.
  return BkLastSocketError() == BK_WSAEISCONN;
}

void BkSocketConnector::OnTimer() {
  std::vector<BkSocket*> due;
  for (const SocketInfo& info : m_sockets) due.push_back(info.socket);
  for (BkSocket* socket : due) {
    SocketInfo* info = Find(socket);
    if (info == nullptr) continue;  // cancelled during this tick
    if (!AsyncConnect(info)) {
      if (++info->retry > kMaxRetry) {
        BkCloseSocket(info->fd);
        info->fd = INVALID_SOCKET;
        info->retry = 0;
      }
      continue;
    }
    // The descriptor is handed over before Open: OnConnect may queue or cancel connects.
    SOCKET fd = info->fd;
    info->fd = INVALID_SOCKET;
    if (socket->Open(fd, 0)) {
      RemoveSocket(socket);
    } else {
      Find(socket)->fd = fd;  // Open failed before any callback: the entry is still queued
    }
  }
  if (!m_sockets.empty()) StartTimer();
}

void BkSocketConnector::Stop(BkSocket* socket) {
  for (const SocketInfo& info : m_sockets)
    if (socket == nullptr || info.socket == socket) BkCloseSocket(info.fd);
  if (socket == nullptr)
    m_sockets.clear();
  else
    RemoveSocket(socket);
}

bool BkSocketConnector::AddSocket(BkSocket* socket) {
  if (Find(socket) != nullptr) return false;
  m_sockets.emplace_back(socket);
  return true;
}

void BkSocketConnector::RemoveSocket(BkSocket* socket) {
  m_sockets.erase(
      std::remove_if(m_sockets.begin(), m_sockets.end(),
                     [socket](const SocketInfo& info) { return info.socket == socket; }),
      m_sockets.end());
}

BkSocketConnector::SocketInfo* BkSocketConnector::Find(BkSocket* socket) {
  for (SocketInfo& info : m_sockets)
    if (info.socket == socket) return &info;
  return nullptr;
}
