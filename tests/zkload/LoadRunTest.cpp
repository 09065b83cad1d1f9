// zkload end to end against a small echo server of the test's own: it answers the player
// request with a player and every move request with the moved report at once, and cuts one
// chosen client off after its first move.
#include "BkIOReactor.h"
#include "BkNetUtils.h"
#include "BkPacketSocket.h"
#include "BkVector3.h"
#include "GameMessages.h"
#include "LoadRun.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// The server's end of one connection. It replies from inside OnPacket, on the reactor's thread,
// and keeps no state between packets besides its id and whether it is the one to be cut off.
class EchoSession : public BkPacketSocket {
public:
  EchoSession(BkIOReactor* reactor, int id, bool cutOff)
      : BkPacketSocket(reactor, 4096, 16384), m_id(id), m_cutOff(cutOff) {}

  void OnConnect() override {}
  void OnDisconnect(bool) override {}
  void OnError(int, const char*) override {}
  void OnPacket(BkPacket* packet) override {
    // The created report sends these as constructed; for a move, ReadMoveRequest fills them and
    // the reply carries them back, which lets the client match it to its request.
    BkVector3 position, direction;
    if (packet->Opcode() == Brask::MSG_PLAYER_REQUEST) {
      BkPacket created =
          Brask::MakeEntityReport(Brask::MSG_PLAYER_CREATED, m_id, position, direction);
      SendPacket(&created);
    } else if (packet->Opcode() == Brask::MSG_MOVE &&
               Brask::ReadMoveRequest(packet, &position, &direction)) {
      if (m_cutOff) {
        // Closing both directions without a reply leaves this client's first move unanswered. The
        // session object stays in the server's list until the server is destroyed.
        Shutdown(SD_BOTH);
        return;
      }
      BkPacket moved = Brask::MakeEntityReport(Brask::MSG_MOVE, m_id, position, direction);
      SendPacket(&moved);
    }
  }

private:
  int m_id;
  bool m_cutOff;
};

// Listens on loopback and serves its sessions from a reactor on a thread of its own. Once that
// thread runs, only its callbacks touch the session list, so there is no lock; the destructor
// joins the thread before it clears the list.
class EchoServer {
public:
  explicit EchoServer(int cutOffId) : m_cutOffId(cutOffId) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(0, bind(m_listener, reinterpret_cast<sockaddr*>(&addr), len));
    EXPECT_EQ(0, listen(m_listener, 64));
    // The port was left at 0 for the kernel to choose, so the real one has to be read back.
    EXPECT_EQ(0, getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len));
    m_port = ntohs(addr.sin_port);
    EXPECT_TRUE(m_reactor.Initialize());
    // EV_PERSIST keeps the event armed after a callback; without it only the first wake-up would
    // accept a client.
    m_accept = m_reactor.NewEvent(m_listener, EV_READ | EV_PERSIST, OnAccept, this);
    m_reactor.AddEvent(m_accept, nullptr);
    // Started last, because OnAccept needs the event, the listener and the reactor to be ready.
    m_thread = std::thread([this] { m_reactor.Dispatch(false); });
  }

  ~EchoServer() {
    // The order matters: stop and join first, so that no callback is still running when the
    // sessions and the event are freed. The reactor itself goes last, as a member, after what was
    // registered with it.
    m_reactor.Stop(0);
    m_thread.join();
    m_sessions.clear();
    m_reactor.FreeEvent(m_accept);
    close(m_listener);
  }

  unsigned short Port() const { return m_port; }

private:
  static void OnAccept(int fd, short, void* arg) {
    EchoServer* self = static_cast<EchoServer*>(arg);
    int client = accept(fd, nullptr, nullptr);
    if (client < 0) return;
    BkNetUtils::SetNonblock(client, true);
    // Ids run from 1 in order of acceptance, so a cut-off id of 0 matches nobody. Sessions are not
    // erased during a run, which keeps the ids unique.
    const int id = static_cast<int>(self->m_sessions.size()) + 1;
    self->m_sessions.emplace_back(new EchoSession(&self->m_reactor, id, id == self->m_cutOffId));
    self->m_sessions.back()->Open(client, 0);
  }

  int m_cutOffId;
  int m_listener;
  unsigned short m_port;
  BkIOReactor m_reactor;
  event* m_accept;
  std::vector<std::unique_ptr<EchoSession>> m_sessions;
  std::thread m_thread;
};

// Small enough for a quick test, yet with more clients than threads. The tests below rely on the 3
// measured seconds and the 5-second time-out in the text they expect.
LoadOptions SmallRun(unsigned short port) {
  LoadOptions options;
  options.clients = 6;
  options.threads = 2;
  options.rampSeconds = 0.2;
  options.measureSeconds = 3;
  options.timeoutSeconds = 5;
  options.regionWidth = 500;
  options.regionDepth = 500;
  options.port = port;
  return options;
}

}  // namespace

TEST(LoadRunTest, EveryClientWalksAndTimesItsEchoes) {
  BkSocketInitializer network;
  EchoServer server(0);
  const LoadOptions options = SmallRun(server.Port());
  LoadSummary summary(options.clients);
  std::ostringstream out;
  ASSERT_TRUE(RunLoad(options, out, &summary));
  EXPECT_TRUE(summary.Healthy()) << out.str();
  EXPECT_EQ(6u, summary.Last().players);
  // Measured: the three seconds after the one by whose end every player existed.
  ASSERT_NE(0u, summary.WindowSecond()) << out.str();
  ASSERT_EQ(3u, summary.Seconds()) << out.str();
  // The leading line break ties the match to the start of a line.
  const std::string opens =
      "\nwindow opens after " + std::to_string(summary.WindowSecond()) + "s: every player exists\n";
  EXPECT_NE(std::string::npos, out.str().find(opens)) << out.str();
  const std::string closes =
      "\nwindow closes after " + std::to_string(summary.WindowSecond() + 3) + "s\n";
  EXPECT_NE(std::string::npos, out.str().find(closes)) << out.str();
  // Ten moves a second each, with room for a slow machine.
  const double moves = summary.PerSecond(summary.Measured().moves);
  // Six clients at ten moves a second make 60; anything between 48 and 72 passes.
  EXPECT_GT(moves, 6 * 10 * 0.8) << out.str();
  EXPECT_LT(moves, 6 * 10 * 1.2) << out.str();
  // An echo server answers every request at once: one echo each, but for the requests in flight
  // at a second's edge.
  const double moved = static_cast<double>(summary.Measured().frames[FRAME_MOVED]);
  // Allows a difference of 12 frames, two for each client.
  EXPECT_NEAR(static_cast<double>(summary.Measured().moves), moved, 2 * options.clients)
      << out.str();
  // The players were all created before the window opened, so no such report may fall inside it.
  EXPECT_EQ(0u, summary.Measured().frames[FRAME_CREATED]);
  EXPECT_GT(summary.Measured().echo.Count(), summary.Measured().moves * 9 / 10) << out.str();
  // Echo times are in microseconds, so this is one second.
  EXPECT_LT(summary.Measured().echo.Percentile(99), 1000000u) << out.str();
  // The match is exact because clients send nothing but move requests inside the window and
  // receive nothing but moved reports.
  EXPECT_EQ(summary.Measured().moves * 29, summary.Measured().bytesOut);
  EXPECT_EQ(summary.Measured().frames[FRAME_MOVED] * 33, summary.Measured().bytesIn);
  EXPECT_NE(std::string::npos, out.str().find("\nsummary clients=6 connected=6 players=6 "))
      << out.str();
}

TEST(LoadRunTest, CountsAClientThatLosesItsConnection) {
  BkSocketInitializer network;
  // Cuts off whichever client is accepted second. Which one that is may vary, but it is exactly
  // one of the six.
  EchoServer server(2);
  const LoadOptions options = SmallRun(server.Port());
  LoadSummary summary(options.clients);
  std::ostringstream out;
  // RunLoad succeeds even though a client was lost; the summary's Healthy tells the difference.
  ASSERT_TRUE(RunLoad(options, out, &summary));
  EXPECT_EQ(1u, summary.LostTotal()) << out.str();
  // The lost client does not come back, which leaves 6 - 1 players to the end.
  EXPECT_EQ(5u, summary.Last().players);
  EXPECT_FALSE(summary.Healthy());
  // Not every player exists, so nothing is measured, and the run ends at the time-out.
  EXPECT_EQ(0u, summary.WindowSecond());
  EXPECT_EQ(0u, summary.Seconds());
  EXPECT_NE(std::string::npos, out.str().find("\nno window: not every player exists after 5s\n"))
      << out.str();
}
