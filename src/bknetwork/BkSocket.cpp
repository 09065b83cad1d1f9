#include "BkSocket.h"

#include "BkIOReactor.h"

#include <netinet/in.h>
#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kReadChunk = 4096;

// Would-block and interrupted calls lose nothing: the event is simply armed again.
bool IsTransient(int code) { return code == BK_WSAEWOULDBLOCK || code == BK_WSAEINTR; }

// Input, or the peer's end, that is waiting to be read.
bool HasInputWaiting(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) > 0 && ready.revents != 0;
}

void OnReadEvent(int fd, short what, void* arg) {
  auto* socket = static_cast<BkSocket*>(arg);
  // Input that came in time but waited behind other work is served: the loop checks time-outs
  // between slices of its work, so a read can lose its turn to the time-out it beat.
  bool timedOut = (what & EV_TIMEOUT) != 0 && !HasInputWaiting(fd);
  if (!timedOut && socket->HandleRead()) return;
  socket->HandleClose(timedOut);
}

void OnWriteEvent(int, short, void* arg) { static_cast<BkSocket*>(arg)->HandleSend(); }

}  // namespace

BkSocket::BkSocket(BkIOReactor* reactor, unsigned int inSize, unsigned int outSize)
    : m_entry{nullptr, nullptr},
      m_reactor(reactor),
      m_socket(INVALID_SOCKET),
      m_writeEvent(reactor, reactor->NewEvent(0, 0, nullptr, nullptr)),
      m_readEvent(reactor, reactor->NewEvent(0, 0, nullptr, nullptr)),
      m_inbuf(inSize),
      m_outbuf(outSize),
      m_timeout{0, 0},
      m_addr(nullptr),
      m_remover(nullptr),
      m_outputLimit(kDefaultOutputLimit),
      m_writeArmed(false),
      m_outputRefused(false) {}

// The events are freed after Release, the read event first.
BkSocket::~BkSocket() { Release(); }

bool BkSocket::Open(unsigned int fd, unsigned int timeoutSec) {
  if (IsOpen() || fd == INVALID_SOCKET) return false;
  m_socket = fd;
  m_outputRefused = false;
  m_timeout.tv_sec = timeoutSec;
  m_timeout.tv_usec = 0;
  // Persistent, so a read costs no re-registration with epoll; libevent restarts the idle
  // time-out at every read as a re-add would.
  m_reactor->SetEvent(m_readEvent.Get(), static_cast<int>(fd), EV_READ | EV_PERSIST, OnReadEvent,
                      this);
  m_reactor->SetEvent(m_writeEvent.Get(), static_cast<int>(fd), EV_WRITE, OnWriteEvent, this);
  if (!m_reactor->AddEvent(m_readEvent.Get(), timeoutSec != 0 ? &m_timeout : nullptr)) {
    m_socket = INVALID_SOCKET;
    return false;
  }
  OnConnect();
  return true;
}

void BkSocket::ArmWrite() {
  if (!m_writeArmed) m_writeArmed = m_reactor->AddEvent(m_writeEvent.Get(), nullptr);
}

void BkSocket::ScheduleWrite() {
  if (m_writeArmed) return;
  m_reactor->ActivateEvent(m_writeEvent.Get(), EV_WRITE);
  m_writeArmed = true;
}

bool BkSocket::SendBuffer(const unsigned char* data, unsigned int len) {
  if (len == 0) return IsOpen() && !m_outputRefused;
  unsigned char* at = AppendOutput(len);
  if (at == nullptr) return false;
  std::memcpy(at, data, len);
  return true;
}

void BkSocket::WarmForSend() const {
  const unsigned int fields = static_cast<unsigned int>(m_socket) ^ m_outbuf.Size() ^
                              m_outputLimit ^ static_cast<unsigned int>(m_writeArmed);
  asm volatile("" : : "r"(fields));
  if (m_outbuf.Data()) __builtin_prefetch(m_outbuf.Data() + m_outbuf.Size(), 1);
}

unsigned char* BkSocket::AppendOutput(unsigned int len) {
  if (!IsOpen() || m_outputRefused) return nullptr;
  bool overLimit = static_cast<uint64_t>(m_outbuf.Size()) + len > m_outputLimit;
  unsigned char* at = overLimit ? nullptr : m_outbuf.Append(len);
  if (at == nullptr) {
    OnError(overLimit ? BK_WSAENOBUFS : BkLastSocketError(), "Socket add send buffuer error.");
    m_outputRefused = true;
    // Ended through the normal close path: the read event sees the end and OnDisconnect follows.
    Shutdown(SD_BOTH);
    return nullptr;
  }
  ScheduleWrite();
  return at;
}

bool BkSocket::HandleRead() {
  int r = m_inbuf.Read(m_socket, kReadChunk);
  if (r > 0) {
    int consumed = 0;
    while (m_inbuf.Size() > 0) {
      consumed = OnRecv(m_inbuf.Data(), m_inbuf.Size());
      if (consumed <= 0) break;
      m_inbuf.Remove(static_cast<unsigned int>(consumed));
    }
    return consumed >= 0;
  }
  int code = BkLastSocketError();
  if (r < 0 && IsTransient(code)) return true;
  bool quietEnd = code == BK_WSAECONNRESET || code == BK_WSAESHUTDOWN || code == BK_WSAECONNABORTED;
  if (r < 0 && !quietEnd) OnError(code, "Socket DoRead error.");
  return false;
}

void BkSocket::HandleSend() {
  // A write event that fired is no longer pending.
  m_writeArmed = false;
  if (!IsOpen()) return;
  int r = m_outbuf.Write(m_socket);
  if (r < 0) {
    int code = BkLastSocketError();
    if (IsTransient(code)) {
      ArmWrite();
    } else if (code != BK_WSAECONNRESET && code != BK_WSAECONNABORTED) {
      OnError(code, "Socket HandleSend error.");
      Shutdown(SD_SEND);
    }
    return;
  }
  if (m_outbuf.Size() > 0) ArmWrite();
}

void BkSocket::HandleClose(bool timedOut) {
  // The persistent read event would go on reporting the end: it is told once.
  m_reactor->DelEvent(m_readEvent.Get());
  // The owner of a socket without remover may destroy it in OnDisconnect, and the remover may
  // destroy it in OnRemove: nothing of it is touched after either call.
  ISocketRemover* remover = m_remover;
  OnDisconnect(timedOut);
  if (remover != nullptr) remover->OnRemove(this);
}

void BkSocket::Shutdown(int how) {
  if (IsOpen()) shutdown(static_cast<int>(m_socket), how);
}

void BkSocket::Release() {
  if (IsOpen()) {
    m_reactor->DelEvent(m_readEvent.Get());
    m_reactor->DelEvent(m_writeEvent.Get());
    m_writeArmed = false;
    BkCloseSocket(m_socket);
    m_socket = INVALID_SOCKET;
  }
  std::free(m_addr);
  m_addr = nullptr;
  m_inbuf.Clear(false);
  m_outbuf.Clear(false);
}

void BkSocket::SetAddress(sockaddr* addr) {
  std::free(m_addr);
  m_addr = nullptr;
  if (addr == nullptr) return;
  size_t size = 0;
  if (addr->sa_family == AF_INET)
    size = sizeof(sockaddr_in);
  else if (addr->sa_family == AF_INET6)
    size = sizeof(sockaddr_in6);
  if (size == 0) return;
  m_addr = static_cast<sockaddr*>(std::malloc(size));
  if (m_addr != nullptr) std::memcpy(m_addr, addr, size);
}
