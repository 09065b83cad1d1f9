/*
 * Puts an echo server built on BkIOReactor under the benchmark's load. Each session sends back the
 * packets it is handed, and Measure runs the reactor's loop on the server thread until the load is
 * over.
 */
#include "BkIOReactor.h"
#include "BkNetUtils.h"
#include "BkPacketSocket.h"
#include "BkSocketAcceptor.h"
#include "EchoMeasure.h"
#include "EchoServers.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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

// A port that was free a moment ago: the acceptor binds it itself and cannot report port 0 back.
unsigned short FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is still 0, so the kernel picks a free one, which BoundPort reads back.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  unsigned short port = BoundPort(fd);
  close(fd);
  return port;
}

}  // namespace

LoadResult RunOurs(const LoadOptions& options) {
  BkIOReactor reactor;
  if (!reactor.Initialize()) return {};
  EchoCreator creator;
  // Declared after the reactor and the creator it points to, so it is destroyed before them.
  BkSocketAcceptor acceptor(&reactor, &creator, 0);
  sockaddr_in addr;
  unsigned short port = FreePort();
  BkNetUtils::TcpAddress("127.0.0.1", port, &addr);
  if (!acceptor.Listen(reinterpret_cast<sockaddr*>(&addr))) return {};
  return Measure(
      port, options, [&] { reactor.Dispatch(false); }, [&] { reactor.Stop(0); });
}
