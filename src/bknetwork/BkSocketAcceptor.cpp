#include "BkSocketAcceptor.h"

#include "BkIOReactor.h"
#include "BkNetUtils.h"

#include <netinet/in.h>

#include <cassert>
#include <cerrno>

namespace {

void OnAcceptEvent(int, short, void* arg) { static_cast<BkSocketAcceptor*>(arg)->OnAccept(); }

}  // namespace

BkSocketAcceptor::BkSocketAcceptor(BkIOReactor* reactor, BkISocketCreator* creator,
                                   unsigned int timeout)
    : m_reactor(reactor),
      m_creator(creator),
      m_socket(INVALID_SOCKET),
      m_timeout(timeout),
      m_event(reactor, reactor->NewEvent(0, 0, nullptr, nullptr)),
      m_resumeTimer(reactor, reactor->NewTimer(nullptr, nullptr)),
      m_family(0),
      m_sockets(nullptr),
      m_nsocket(0) {}

BkSocketAcceptor::~BkSocketAcceptor() { Stop(); }

bool BkSocketAcceptor::Listen(sockaddr* addr) {
  assert(addr);
  if (m_socket != INVALID_SOCKET) return false;
  if (addr->sa_family != AF_INET) {
    m_family = 0;
    return false;
  }
  m_family = AF_INET;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Non-blocking, so that an accept which finds the connection already gone does not hang the loop.
  BkNetUtils::SetNonblock(static_cast<unsigned int>(fd), true);
  int on = 1;
  bool ok = setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, 4) == 0 &&
            bind(fd, addr, sizeof(sockaddr_in)) == 0;
  if (ok) {
    m_reactor->SetEvent(m_event.Get(), fd, EV_READ | EV_PERSIST, OnAcceptEvent, this);
    ok = m_reactor->AddEvent(m_event.Get(), nullptr);
    if (ok && listen(fd, 256) != 0) {
      m_reactor->DelEvent(m_event.Get());
      ok = false;
    }
  }
  if (!ok) {
    BkCloseSocket(static_cast<SOCKET>(fd));
    return false;
  }
  m_resumeTimer.SetTimer<&BkSocketAcceptor::OnResume>(this);
  m_socket = static_cast<SOCKET>(fd);
  return true;
}

void BkSocketAcceptor::Stop() {
  if (m_socket == INVALID_SOCKET) return;
  m_reactor->DelEvent(m_event.Get());
  m_reactor->DelTimer(m_resumeTimer.Get());
  BkCloseSocket(m_socket);
  m_socket = INVALID_SOCKET;
  while (m_sockets != nullptr) {
    BkSocket* socket = m_sockets;
    Unlink(socket);
    delete socket;
  }
  // A failing check prints this expression as written.
  // clang-format off
  assert(m_nsocket==0);
  // clang-format on
}

void BkSocketAcceptor::OnAccept() {
  if (m_family != AF_INET) return;
  // A loaded loop comes back to the listener seldom: taking one connection per readiness lets
  // the backlog fill up and the kernel drop newcomers.
  for (int i = 0; i < kAcceptBatch && AcceptOne(); ++i) {
  }
}

bool BkSocketAcceptor::AcceptOne() {
  sockaddr_in peer{};
  socklen_t len = sizeof(peer);
  int fd =
      accept4(static_cast<int>(m_socket), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
  if (fd < 0) {
    // Out of descriptors the listener stays ready: pause instead of spinning on it.
    if ((errno == EMFILE || errno == ENFILE) &&
        m_reactor->AddTimer(m_resumeTimer.Get(), 0, kPauseMs))
      m_reactor->DelEvent(m_event.Get());
    return false;
  }
  BkNetUtils::SetNonblock(static_cast<unsigned int>(fd), true);
  BkNetUtils::TCPSetNodelay(static_cast<unsigned int>(fd), true);
  BkNetUtils::TCPSetKeepAlive(static_cast<unsigned int>(fd), kKeepAliveIdleSec,
                              kKeepAliveIntervalSec, kKeepAliveProbes);
  BkSocket* socket = m_creator->CreateSocket(m_reactor);
  if (socket == nullptr) {
    BkCloseSocket(static_cast<SOCKET>(fd));
    return true;
  }
  socket->SetAddress(reinterpret_cast<sockaddr*>(&peer));
  if (!socket->Open(static_cast<unsigned int>(fd), m_timeout)) {
    BkCloseSocket(static_cast<SOCKET>(fd));
    delete socket;
    return true;
  }
  socket->SetRemover(this);
  Link(socket);
  return true;
}

void BkSocketAcceptor::OnResume() {
  if (m_socket != INVALID_SOCKET) m_reactor->AddEvent(m_event.Get(), nullptr);
}

void BkSocketAcceptor::OnRemove(BkSocket* socket) {
  Unlink(socket);
  delete socket;
}

void BkSocketAcceptor::Link(BkSocket* socket) {
  BkSocket::Entry& entry = socket->m_entry;
  entry.next = m_sockets;
  entry.prev = &m_sockets;
  if (m_sockets != nullptr) m_sockets->m_entry.prev = &entry.next;
  m_sockets = socket;
  ++m_nsocket;
}

void BkSocketAcceptor::Unlink(BkSocket* socket) {
  BkSocket::Entry& entry = socket->m_entry;
  *entry.prev = entry.next;
  if (entry.next != nullptr) entry.next->m_entry.prev = entry.prev;
  entry.next = nullptr;
  entry.prev = nullptr;
  --m_nsocket;
}
