// Frames per second of two framed echo servers under the same load, side by side in one run:
// a BkPacketSocket server (ours) and a minimal server written directly on libevent bufferevents
// that cuts and echoes the same frame. Prints both rates and the ratio ours/libevent.
//
//   bk_echo_bench [--connections N] [--depth N] [--body N] [--seconds S] [--rounds N] [--smoke]

#include "BkIOReactor.h"
#include "BkNetUtils.h"
#include "BkPacketSocket.h"
#include "BkSocketAcceptor.h"
#include "LoadClient.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

unsigned short BoundPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

// A port that was free a moment ago; the acceptor binds it itself.
unsigned short FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  unsigned short port = BoundPort(fd);
  close(fd);
  return port;
}

// ---- ours ----

class EchoSession : public BkPacketSocket {
public:
  explicit EchoSession(BkIOReactor* reactor) : BkPacketSocket(reactor, 4096, 16384) {}
  void OnConnect() override {}
  void OnDisconnect(bool) override {}
  void OnError(int, const char*) override {}
  void OnPacket(BkPacket* packet) override { SendPacket(packet); }
};

struct EchoCreator : BkISocketCreator {
  BkSocket* CreateSocket(BkIOReactor* reactor) override { return new EchoSession(reactor); }
};

// Runs `load` against a server whose loop runs on its own thread until `stop` breaks it.
LoadResult Measure(unsigned short port, const LoadOptions& options, const std::function<void()>& loop,
                   const std::function<void()>& stop) {
  std::thread server(loop);
  clockid_t cpuClock;
  pthread_getcpuclockid(server.native_handle(), &cpuClock);
  double marks[2] = {0, 0};
  int at = 0;
  LoadResult result = RunLoad(port, options, [&] {
    timespec ts{};
    clock_gettime(cpuClock, &ts);
    if (at < 2) marks[at++] = ts.tv_sec + ts.tv_nsec / 1e9;
  });
  result.serverCpu = marks[1] - marks[0];
  stop();
  server.join();
  return result;
}

LoadResult RunOurs(const LoadOptions& options) {
  BkIOReactor reactor;
  if (!reactor.Initialize()) return {};
  EchoCreator creator;
  BkSocketAcceptor acceptor(&reactor, &creator, 0);
  sockaddr_in addr;
  unsigned short port = FreePort();
  BkNetUtils::TcpAddress("127.0.0.1", port, &addr);
  if (!acceptor.Listen(reinterpret_cast<sockaddr*>(&addr))) return {};
  return Measure(port, options, [&] { reactor.Dispatch(false); }, [&] { reactor.Stop(0); });
}

// ---- libevent bufferevents, the same frame ----

void OnPeerRead(bufferevent* bev, void*) {
  evbuffer* in = bufferevent_get_input(bev);
  evbuffer* out = bufferevent_get_output(bev);
  unsigned char header[4];
  while (evbuffer_copyout(in, header, 4) == 4) {
    unsigned int length = header[0] | (header[1] << 8);
    unsigned int opcode = header[2] | (header[3] << 8);
    if (length < 4 || length > 49152 || opcode == 0) {
      bufferevent_free(bev);
      return;
    }
    if (evbuffer_get_length(in) < length) return;
    evbuffer_remove_buffer(in, out, length);
  }
}

void OnPeerEvent(bufferevent* bev, short what, void*) {
  if (what & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) bufferevent_free(bev);
}

void OnPeerAccept(evconnlistener* listener, evutil_socket_t fd, sockaddr*, int, void*) {
  event_base* base = evconnlistener_get_base(listener);
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  bufferevent* bev = bufferevent_socket_new(base, fd, BEV_OPT_CLOSE_ON_FREE);
  bufferevent_setcb(bev, OnPeerRead, nullptr, OnPeerEvent, nullptr);
  bufferevent_enable(bev, EV_READ | EV_WRITE);
}

LoadResult RunLibevent(const LoadOptions& options) {
  event_base* base = event_base_new();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  evconnlistener* listener =
      evconnlistener_new_bind(base, OnPeerAccept, nullptr, LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE,
                              256, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  if (listener == nullptr) {
    event_base_free(base);
    return {};
  }
  unsigned short port = BoundPort(evconnlistener_get_fd(listener));
  LoadResult result = Measure(port, options, [&] { event_base_dispatch(base); },
                              [&] { event_base_loopbreak(base); });
  evconnlistener_free(listener);
  event_base_free(base);  // peers still open at this point are left to the process's exit
  return result;
}

bool Flag(int& i, int argc, char** argv, const char* name, double* value) {
  if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return false;
  *value = std::atof(argv[++i]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  BkSocketInitializer sockets;
  LoadOptions options;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    double v = 0;
    if (std::strcmp(argv[i], "--smoke") == 0) {
      options.connections = 10;
      options.seconds = 0.3;
      rounds = 1;
    } else if (Flag(i, argc, argv, "--connections", &v)) {
      options.connections = static_cast<int>(v);
    } else if (Flag(i, argc, argv, "--depth", &v)) {
      options.depth = static_cast<int>(v);
    } else if (Flag(i, argc, argv, "--body", &v)) {
      options.bodySize = static_cast<int>(v);
    } else if (Flag(i, argc, argv, "--seconds", &v)) {
      options.seconds = v;
    } else if (Flag(i, argc, argv, "--rounds", &v)) {
      rounds = static_cast<int>(v);
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  options.threads = std::min(options.threads, std::max(1, options.connections));
  std::printf("framed echo: %d connections, %d frames in flight each, %d-byte bodies, %d x %.1f s\n",
              options.connections, options.depth, options.bodySize, rounds, options.seconds);

  // Alternate the servers so that drift of the machine hits both alike; the ratio is the median
  // of the rounds' ratios, each from two runs back to back.
  double ours = 0, theirs = 0;
  std::vector<double> ratios, cpuRatios;
  for (int r = 0; r < rounds; ++r) {
    LoadResult a = RunOurs(options);
    LoadResult b = RunLibevent(options);
    if (!a.ok || !b.ok || a.frames == 0 || b.frames == 0) {
      std::fprintf(stderr, "round %d failed: ours ok=%d frames=%lld, libevent ok=%d frames=%lld\n", r,
                   a.ok, a.frames, b.ok, b.frames);
      return 1;
    }
    ratios.push_back(a.Rate() / b.Rate());
    cpuRatios.push_back(a.FramesPerCpuSecond() / b.FramesPerCpuSecond());
    std::printf("round %d: ours %.0f frames/s (%.0f per server CPU s), libevent %.0f frames/s "
                "(%.0f per server CPU s), ratio %.3f\n",
                r, a.Rate(), a.FramesPerCpuSecond(), b.Rate(), b.FramesPerCpuSecond(), ratios.back());
    ours = std::max(ours, a.Rate());
    theirs = std::max(theirs, b.Rate());
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(cpuRatios.begin(), cpuRatios.end());
  std::printf("best: ours %.0f frames/s, libevent %.0f frames/s\n", ours, theirs);
  std::printf("frames per server CPU second, ratio ours/libevent: %.3f\n", cpuRatios[cpuRatios.size() / 2]);
  std::printf("ratio ours/libevent: %.3f\n", ratios[ratios.size() / 2]);
  return 0;
}
