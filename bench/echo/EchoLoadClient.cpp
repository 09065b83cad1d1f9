/*
 * Loads an echo server in a closed loop: each connection starts with depth frames outstanding and
 * answers each echo with one more. RunLoad dials the connections, deals them out to worker threads
 * and steps a shared phase from warm-up to measured to done, which Serve reads to decide what to
 * count and when to stop. Workers share only that phase and the constant frame; their totals are
 * read after the threads are joined.
 */
#include "EchoLoadClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The echo servers bounce any opcode but 0 and the body is filler: a plain frame, not a game
// message.
constexpr unsigned short kOpcode = 30012;

struct Connection {
  int fd = -1;
  std::string pending;  // bytes of an incomplete echo
  std::string out;      // frames not yet taken by the socket
  bool watchingOut = false;
};

// The header is two little-endian 16-bit fields, the length including these 4 bytes and then the
// opcode: a 32-byte body gives bytes 36, 0 for the length and 60, 117 for opcode 30012. The length
// field limits a body to 65531 bytes.
std::string MakeFrame(int bodySize) {
  std::string frame(static_cast<size_t>(bodySize) + 4, '\0');
  unsigned int length = static_cast<unsigned int>(frame.size());
  frame[0] = static_cast<char>(length & 0xFF);
  frame[1] = static_cast<char>(length >> 8);
  frame[2] = static_cast<char>(kOpcode & 0xFF);
  frame[3] = static_cast<char>(kOpcode >> 8);
  for (int i = 0; i < bodySize; ++i)
    frame[4 + static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
  return frame;
}

// A full socket buffer counts as success and leaves the rest in out for a later writable event.
// MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
// process.
bool Flush(Connection& c) {
  while (!c.out.empty()) {
    ssize_t r = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (r < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    c.out.erase(0, static_cast<size_t>(r));
  }
  return true;
}

// Writability is watched only while output waits, so that idle sockets do not wake the loop.
void WatchOutput(int ep, size_t index, Connection& c) {
  bool want = !c.out.empty();
  if (want == c.watchingOut) return;
  epoll_event ev{};
  ev.events = want ? (EPOLLIN | EPOLLOUT) : EPOLLIN;
  ev.data.u64 = index;
  epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
  c.watchingOut = want;
}

// One thread's share of the connections, served by its own epoll loop.
struct Worker {
  std::vector<Connection> conns;
  long long frames = 0;
  bool ok = true;
};

void Serve(Worker& w, const std::string& frame, int depth, std::atomic<int>& phase) {
  int ep = epoll_create1(0);
  for (size_t i = 0; i < w.conns.size(); ++i) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = i;
    epoll_ctl(ep, EPOLL_CTL_ADD, w.conns[i].fd, &ev);
    for (int k = 0; k < depth; ++k) w.conns[i].out += frame;
    if (!Flush(w.conns[i])) w.ok = false;
    WatchOutput(ep, i, w.conns[i]);
  }
  std::vector<char> buf(1 << 16);
  epoll_event events[64];
  while (phase.load(std::memory_order_relaxed) < 2 && w.ok) {
    // The 50 ms timeout lets a worker without events still notice that the phase has reached 2.
    int n = epoll_wait(ep, events, 64, 50);
    for (int e = 0; e < n; ++e) {
      Connection& c = w.conns[events[e].data.u64];
      if (events[e].events & (EPOLLERR | EPOLLHUP)) {
        w.ok = false;
        break;
      }
      if (events[e].events & EPOLLIN) {
        ssize_t r;
        int echoes = 0;
        while ((r = recv(c.fd, buf.data(), buf.size(), 0)) > 0) {
          c.pending.append(buf.data(), static_cast<size_t>(r));
          // Echoes can arrive split or joined, but all frames are identical, so comparing at fixed
          // strides is enough. With 36-byte frames, 100 pending bytes give two frames to check and
          // 28 bytes kept for the next read.
          size_t whole = c.pending.size() / frame.size();
          for (size_t f = 0; f < whole; ++f)
            if (c.pending.compare(f * frame.size(), frame.size(), frame) != 0) w.ok = false;
          c.pending.erase(0, whole * frame.size());
          echoes += static_cast<int>(whole);
        }
        if (r == 0) w.ok = false;
        // The phase is read once per drained batch, so a batch counts entirely or not at all.
        // Echoes outside the measured time are still answered, which keeps the load steady.
        if (phase.load(std::memory_order_relaxed) == 1) w.frames += echoes;
        for (int k = 0; k < echoes; ++k) c.out += frame;
      }
      if (!Flush(c)) w.ok = false;
      WatchOutput(ep, events[e].data.u64, c);
    }
  }
  close(ep);
}

int Dial(unsigned short port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  // Non-blocking mode comes after connect, so the connect itself can finish synchronously. Serve's
  // receive loop needs it to stop once the socket is empty instead of blocking the other
  // connections.
  int flags = 1;
  ioctl(fd, FIONBIO, &flags);
  return fd;
}

}  // namespace

LoadResult RunLoad(unsigned short port, const LoadOptions& options,
                   const std::function<void()>& mark) {
  LoadResult result;
  std::vector<Worker> workers(static_cast<size_t>(options.threads));
  bool dialled = true;
  for (int i = 0; i < options.connections; ++i) {
    Connection c;
    c.fd = Dial(port);
    if (c.fd < 0) dialled = false;
    workers[static_cast<size_t>(i % options.threads)].conns.push_back(std::move(c));
  }
  const std::string frame = MakeFrame(options.bodySize);
  std::atomic<int> phase{0};  // 0 warm-up, 1 measured, 2 done
  std::vector<std::thread> threads;
  // Threads start only after all connections are dealt out, because they hold references into
  // workers, which must not be resized while they run. After a failed dial none start, yet both
  // marks are still called.
  if (dialled)
    for (Worker& w : workers)
      threads.emplace_back(Serve, std::ref(w), std::cref(frame), options.depth, std::ref(phase));
  using Clock = std::chrono::steady_clock;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds * 0.1));
  mark();
  auto start = Clock::now();
  phase = 1;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
  phase = 2;
  mark();
  // Takes the time that really passed, including oversleep and the second mark, so the rate is not
  // based on the requested duration.
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Joining comes before reading frames and ok, which are plain fields written by the workers, and
  // before closing sockets they may still use.
  for (std::thread& t : threads) t.join();
  result.ok = dialled;
  for (Worker& w : workers) {
    result.frames += w.frames;
    result.ok = result.ok && w.ok;
    for (Connection& c : w.conns)
      if (c.fd >= 0) close(c.fd);
  }
  return result;
}
