#include "EchoMeasure.h"
#include "EchoServers.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kReadChunk = 64 * 1024;

// One connection: the bytes of a frame not yet whole, and echoes the socket did not take yet.
struct Peer {
  int fd;
  std::vector<unsigned char> in;
  std::vector<unsigned char> out;
  size_t outSent = 0;
};

// Sends what waits; false when the connection failed.
bool Flush(Peer& p) {
  while (p.outSent < p.out.size()) {
    ssize_t r = send(p.fd, p.out.data() + p.outSent, p.out.size() - p.outSent, MSG_NOSIGNAL);
    if (r < 0) return errno == EAGAIN || errno == EINTR;
    p.outSent += static_cast<size_t>(r);
  }
  p.out.clear();
  p.outSent = 0;
  return true;
}

// Echoes the whole frames at the front of `data`, straight from it when nothing else waits to go
// out; returns the bytes they take, or -1 when the connection must end.
long EchoWholeFrames(Peer& p, const unsigned char* data, size_t size) {
  size_t run = 0;
  while (size - run >= 4) {
    unsigned int length = EchoFrameLength(data + run);
    if (length == 0) return -1;
    if (size - run < length) break;
    run += length;
  }
  if (run == 0) return 0;
  size_t sent = 0;
  if (p.out.empty()) {
    ssize_t r = send(p.fd, data, run, MSG_NOSIGNAL);
    if (r < 0 && errno != EAGAIN && errno != EINTR) return -1;
    sent = r > 0 ? static_cast<size_t>(r) : 0;
  }
  p.out.insert(p.out.end(), data + sent, data + run);
  return static_cast<long>(run);
}

// Reads until the socket is drained, as edge triggering requires (a short read drained it: what
// arrives later raises a new edge); false at the end of the stream or on an error.
bool Drain(Peer& p, std::vector<unsigned char>& scratch) {
  for (;;) {
    ssize_t r = recv(p.fd, scratch.data(), scratch.size(), 0);
    if (r == 0) return false;
    if (r < 0) return errno == EAGAIN || errno == EINTR;
    const unsigned char* data = scratch.data();
    size_t size = static_cast<size_t>(r);
    const bool buffered = !p.in.empty();
    if (buffered) {
      p.in.insert(p.in.end(), data, data + size);
      data = p.in.data();
      size = p.in.size();
    }
    long used = EchoWholeFrames(p, data, size);
    if (used < 0) return false;
    if (buffered)
      p.in.erase(p.in.begin(), p.in.begin() + used);
    else
      p.in.assign(data + used, data + size);
    if (static_cast<size_t>(r) < scratch.size()) return true;
  }
}

class EpollEchoServer {
public:
  EpollEchoServer()
      : m_epoll(epoll_create1(EPOLL_CLOEXEC)),
        m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
        m_listener(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)),
        m_scratch(kReadChunk) {}
  ~EpollEchoServer() {
    for (auto& entry : m_peers) close(entry.first);
    close(m_listener);
    close(m_wake);
    close(m_epoll);
  }
  EpollEchoServer(const EpollEchoServer&) = delete;
  EpollEchoServer& operator=(const EpollEchoServer&) = delete;

  // Listens on an ephemeral loopback port; 0 on failure.
  unsigned short Listen() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(m_listener, 256) != 0)
      return 0;
    Watch(m_listener, EPOLLIN);
    Watch(m_wake, EPOLLIN);
    return BoundPort(m_listener);
  }

  void Run() {
    epoll_event events[256];
    for (;;) {
      int n = epoll_wait(m_epoll, events, 256, -1);
      for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        if (fd == m_wake) return;
        if (fd == m_listener) {
          AcceptAll();
          continue;
        }
        auto found = m_peers.find(fd);
        if (found == m_peers.end()) continue;
        Peer& p = *found->second;
        bool alive = !(events[i].events & EPOLLERR);
        if (alive && (events[i].events & EPOLLOUT)) alive = Flush(p);
        if (alive && (events[i].events & EPOLLIN)) alive = Drain(p, m_scratch);
        if (!alive) {
          close(fd);
          m_peers.erase(found);
        }
      }
    }
  }

  // Safe from another thread.
  void Stop() {
    uint64_t one = 1;
    if (write(m_wake, &one, sizeof(one)) < 0) return;
  }

private:
  void Watch(int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
  }

  void AcceptAll() {
    for (;;) {
      int fd = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
      m_peers[fd] = std::unique_ptr<Peer>(new Peer{fd, {}, {}});
      Watch(fd, EPOLLIN | EPOLLOUT | EPOLLET);
    }
  }

  int m_epoll;
  int m_wake;
  int m_listener;
  std::vector<unsigned char> m_scratch;
  std::unordered_map<int, std::unique_ptr<Peer>> m_peers;
};

}  // namespace

LoadResult RunEpoll(const LoadOptions& options) {
  EpollEchoServer server;
  unsigned short port = server.Listen();
  if (port == 0) return {};
  return Measure(
      port, options, [&] { server.Run(); }, [&] { server.Stop(); });
}
