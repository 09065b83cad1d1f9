#include "BkIOReactor.h"
#include "BkSocketConnector.h"
#include "NetTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Sockets opened since `before`.
std::vector<std::string> NewSockets(const std::vector<std::string>& before) {
  std::vector<std::string> now = OpenSockets(), added;
  for (const std::string& s : now)
    if (std::find(before.begin(), before.end(), s) == before.end()) added.push_back(s);
  return added;
}

bool IsOpenSocket(const std::string& name) {
  std::vector<std::string> now = OpenSockets();
  return std::find(now.begin(), now.end(), name) != now.end();
}

// A port that refuses connections until Listen: bound, not yet listening.
struct LatePort {
  LatePort() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in addr = LoopbackAddress(0);
    socklen_t len = sizeof(addr);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~LatePort() { close(fd); }
  LatePort(const LatePort&) = delete;
  LatePort& operator=(const LatePort&) = delete;
  bool Listen() { return listen(fd, 16) == 0; }
  sockaddr_in Address() const { return LoopbackAddress(port); }
  int fd;
  unsigned short port;
};

struct ConnectorFixture : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(reactor.Initialize()); }
  sockaddr* Addr(sockaddr_in& in) { return reinterpret_cast<sockaddr*>(&in); }
  // A tick, then a moment for the handshake that it started.
  void Tick() {
    connector.OnTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  BkIOReactor reactor;
  BkSocketConnector connector{&reactor};
};

TEST_F(ConnectorFixture, BlockingConnect) {
  LoopbackListener listener;
  sockaddr_in addr = listener.Address();
  RecordingSocket s(&reactor);
  ASSERT_TRUE(connector.Connect(&s, Addr(addr)));
  EXPECT_EQ(s.connects, 1);
  EXPECT_TRUE(s.IsOpen());
  EXPECT_EQ(std::memcmp(s.GetAddress(), &addr, sizeof(addr)), 0);
  EXPECT_FALSE(connector.Connect(&s, Addr(addr)));
  EXPECT_FALSE(connector.StartAsyncConnect(&s, Addr(addr)));

  RecordingSocket refused(&reactor);
  LatePort late;
  sockaddr_in lateAddr = late.Address();
  std::vector<std::string> before = OpenSockets();
  EXPECT_FALSE(connector.Connect(&refused, Addr(lateAddr)));
  EXPECT_TRUE(NewSockets(before).empty());  // the failed descriptor was closed
  sockaddr_in6 in6{};
  in6.sin6_family = AF_INET6;
  EXPECT_FALSE(connector.Connect(&refused, reinterpret_cast<sockaddr*>(&in6)));
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_EQ(refused.connects, 0);
}

TEST_F(ConnectorFixture, DescriptorsAreCloseOnExec) {
  LoopbackListener listener;
  sockaddr_in addr = listener.Address();
  RecordingSocket blocking(&reactor), async(&reactor);
  ASSERT_TRUE(connector.Connect(&blocking, Addr(addr)));
  EXPECT_TRUE(IsCloseOnExec(static_cast<int>(blocking.GetHandle())));
  ASSERT_TRUE(connector.StartAsyncConnect(&async, Addr(addr)));
  ASSERT_TRUE(PumpUntil(reactor, [&] { return async.connects == 1; }));
  EXPECT_TRUE(IsCloseOnExec(static_cast<int>(async.GetHandle())));
}

TEST_F(ConnectorFixture, AsyncConnectWaitsForTheFirstTick) {
  LoopbackListener listener;
  sockaddr_in addr = listener.Address();
  RecordingSocket s(&reactor);
  auto start = Clock::now();
  ASSERT_TRUE(connector.StartAsyncConnect(&s, Addr(addr)));
  EXPECT_FALSE(connector.StartAsyncConnect(&s, Addr(addr)));
  EXPECT_EQ(s.connects, 0);
  ASSERT_TRUE(PumpUntil(reactor, [&] { return s.connects == 1; }));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(450));
  EXPECT_TRUE(s.IsOpen());
  // Once connected it is no longer queued: it may be queued again only after it closes.
  EXPECT_FALSE(connector.StartAsyncConnect(&s, Addr(addr)));
}

TEST_F(ConnectorFixture, RetriesAFreshDescriptorAfterSixteenFailuresUntilTheListenerAppears) {
  LatePort late;
  sockaddr_in addr = late.Address();
  RecordingSocket s(&reactor);
  std::vector<std::string> before = OpenSockets();
  ASSERT_TRUE(connector.StartAsyncConnect(&s, Addr(addr)));
  EXPECT_TRUE(NewSockets(before).empty());  // nothing before the first tick
  Tick();
  std::vector<std::string> first = NewSockets(before);
  ASSERT_EQ(first.size(), 1u);
  for (int attempt = 2; attempt <= 15; ++attempt) Tick();
  EXPECT_TRUE(IsOpenSocket(first[0]));
  Tick();  // the 16th failed attempt gives the descriptor up
  EXPECT_FALSE(IsOpenSocket(first[0]));
  EXPECT_TRUE(NewSockets(before).empty());
  Tick();  // the 17th starts over
  EXPECT_EQ(NewSockets(before).size(), 1u);
  EXPECT_EQ(s.connects, 0);

  ASSERT_TRUE(late.Listen());
  for (int i = 0; i < 20 && s.connects == 0; ++i) Tick();
  EXPECT_EQ(s.connects, 1);
  EXPECT_TRUE(s.IsOpen());
}

TEST_F(ConnectorFixture, EverySocketGetsItsAttemptInOneTick) {
  LoopbackListener listener;
  sockaddr_in addr = listener.Address();
  RecordingSocket a(&reactor), b(&reactor);
  ASSERT_TRUE(connector.StartAsyncConnect(&a, Addr(addr)));
  ASSERT_TRUE(connector.StartAsyncConnect(&b, Addr(addr)));
  for (int i = 0; i < 20 && a.connects == 0; ++i) Tick();
  EXPECT_EQ(a.connects, 1);
  EXPECT_EQ(b.connects, 1);
}

TEST_F(ConnectorFixture, StopClosesTheAttemptAndForgetsTheSocket) {
  LatePort late;
  sockaddr_in addr = late.Address();
  RecordingSocket s(&reactor);
  std::vector<std::string> before = OpenSockets();
  ASSERT_TRUE(connector.StartAsyncConnect(&s, Addr(addr)));
  Tick();
  std::vector<std::string> attempt = NewSockets(before);
  ASSERT_EQ(attempt.size(), 1u);
  connector.Stop(&s);
  EXPECT_FALSE(IsOpenSocket(attempt[0]));
  ASSERT_TRUE(late.Listen());
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(s.connects, 0);
  // Queued again, it starts over.
  ASSERT_TRUE(connector.StartAsyncConnect(&s, Addr(addr)));
  for (int i = 0; i < 20 && s.connects == 0; ++i) Tick();
  EXPECT_EQ(s.connects, 1);
}

TEST_F(ConnectorFixture, DestroyingTheConnectorClosesPendingAttempts) {
  LatePort late;
  sockaddr_in addr = late.Address();
  RecordingSocket a(&reactor), b(&reactor);
  std::vector<std::string> before = OpenSockets();
  {
    BkSocketConnector local(&reactor);
    ASSERT_TRUE(local.StartAsyncConnect(&a, Addr(addr)));
    ASSERT_TRUE(local.StartAsyncConnect(&b, Addr(addr)));
    local.OnTimer();
    EXPECT_EQ(NewSockets(before).size(), 2u);
  }
  EXPECT_TRUE(NewSockets(before).empty());
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(b.IsOpen());
}

TEST_F(ConnectorFixture, QueueingWhileArmedDoesNotMoveTheTick) {
  LoopbackListener listener;
  sockaddr_in addr = listener.Address();
  RecordingSocket a(&reactor), b(&reactor);
  std::vector<std::string> before = OpenSockets();
  auto start = Clock::now();
  ASSERT_TRUE(connector.StartAsyncConnect(&a, Addr(addr)));
  std::this_thread::sleep_until(start + std::chrono::milliseconds(400));
  ASSERT_TRUE(connector.StartAsyncConnect(&b, Addr(addr)));
  // The tick stays at 500 ms: by 650 ms both have made their first attempt. A tick moved by the
  // second call would come at 900 ms.
  std::chrono::duration<double> left = start + std::chrono::milliseconds(650) - Clock::now();
  PumpUntil(
      reactor, [] { return false; }, left.count());
  EXPECT_EQ(NewSockets(before).size(), 2u);
}

// A socket whose OnConnect runs the test's code, in the middle of the tick that opens it.
struct HookedSocket : RecordingSocket {
  using RecordingSocket::RecordingSocket;
  void OnConnect() override {
    RecordingSocket::OnConnect();
    if (then) then();
  }
  std::function<void()> then;
};

TEST_F(ConnectorFixture, OnConnectMayCancelAndQueueDuringItsTick) {
  LoopbackListener listener;
  sockaddr_in addr = listener.Address();
  HookedSocket a(&reactor);
  RecordingSocket b(&reactor), c(&reactor);
  a.then = [&] {
    connector.Stop(&a);  // its descriptor is the socket's now: nothing to close
    connector.Stop(&b);  // queued behind it: not tried in this tick
    EXPECT_TRUE(connector.StartAsyncConnect(&c, Addr(addr)));  // first tried at the next tick
  };
  ASSERT_TRUE(connector.StartAsyncConnect(&a, Addr(addr)));
  ASSERT_TRUE(connector.StartAsyncConnect(&b, Addr(addr)));
  std::vector<std::string> before;
  for (int i = 0; i < 20 && a.connects == 0; ++i) {
    before = OpenSockets();
    Tick();
  }
  ASSERT_EQ(a.connects, 1);
  EXPECT_NE(fcntl(static_cast<int>(a.GetHandle()), F_GETFD), -1);
  EXPECT_TRUE(NewSockets(before).empty());  // no attempt for c, b's attempt closed
  for (int i = 0; i < 20 && c.connects == 0; ++i) Tick();
  EXPECT_EQ(c.connects, 1);
  EXPECT_EQ(b.connects, 0);
}

}  // namespace
