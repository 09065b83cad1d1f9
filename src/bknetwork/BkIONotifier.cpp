#include "BkIONotifier.h"

#include "BkIOReactor.h"
#include "BkSocketLayer.h"

#include <event2/util.h>
#include <sys/socket.h>

namespace {

void OnNotifyEvent(int fd, short, void* arg) {
  char buffer[1024];
  while (recv(fd, buffer, sizeof(buffer), 0) > 0) {
  }
  static_cast<BkIONotifier*>(arg)->OnNotify();
}

}  // namespace

BkIONotifier::BkIONotifier(BkIOReactor* reactor)
    : m_fds{-1, -1},
      m_reactor(reactor),
      m_event(reactor, reactor->NewEvent(0, 0, nullptr, nullptr)) {}

BkIONotifier::~BkIONotifier() { Release(); }

bool BkIONotifier::Initialize() {
  if (m_fds[0] != -1) return false;
  // A local pair: Linux has no connected AF_INET socket pairs. Close-on-exec from the start, so
  // no exec on another thread can inherit it in between.
  if (evutil_socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) == -1) {
    m_fds[0] = m_fds[1] = -1;
    return false;
  }
  for (int fd : m_fds) evutil_make_socket_nonblocking(fd);
  m_reactor->SetEvent(m_event.Get(), m_fds[0], EV_READ | EV_PERSIST, OnNotifyEvent, this);
  return m_reactor->AddEvent(m_event.Get(), nullptr);
}

void BkIONotifier::Release() {
  if (m_fds[0] == -1) return;
  m_reactor->DelEvent(m_event.Get());
  evutil_closesocket(m_fds[0]);
  evutil_closesocket(m_fds[1]);
  m_fds[0] = m_fds[1] = -1;
}

bool BkIONotifier::Notify() {
  if (m_fds[1] == -1) return false;
  const char byte = 0;
  if (send(m_fds[1], &byte, 1, MSG_NOSIGNAL) >= 0) return true;
  // A full pair still holds unread bytes that will wake the loop.
  return BkLastSocketError() == BK_WSAEWOULDBLOCK;
}
