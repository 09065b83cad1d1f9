// Hostile clients against the real Zonekeep on loopback. In every case a well-behaved client
// beside them must keep getting correct reports, and afterwards the server's descriptors must
// return to their level and its memory stay near it.
#include "GameMessages.h"
#include "HostileSupport.h"
#include "ServerProcess.h"
#include "TestClient.h"
#include "Watchers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <random>
#include <thread>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Resident memory may keep what the allocator holds on to; a leak per connection shows above it.
const long kMemorySlackKiB = 16 * 1024;
// Where crowds stand: NPCs walk 20 units a second from homes in [0, 1000) on both axes, so in a
// test's time none comes near these, and the test's players are all that a crowd can see.
const BkVector3 kSpot(-4000.0f, 25.0f, -4000.0f);
const BkVector3 kCorner(4000.0f, 25.0f, -4000.0f);
// Big enough that every member's view holds hundreds, small enough for a sanitized build.
const int kCrowd = 300;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer freed memory waits in a quarantine, so resident memory says nothing
// about leaks (the LeakSanitizer run below does); and at the descriptor limit the sanitizers'
// own checks, which need descriptors, report faults that are not there.
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

class HostileTest : public testing::Test {
public:
  // Reports of earlier moves may still be queued: waits for the one that reports `to`.
  static bool ToldOfMove(TestClient& client, int id, const BkVector3& to);

protected:
  void SetUp() override {
    ASSERT_TRUE(m_reactor.Initialize());
    StartServer();
  }

  void StartServer() {
    ASSERT_TRUE(m_server.StartListening()) << m_server.Output();
    m_pid = m_server.Pid();
    ASSERT_GT(m_pid, 0);
    m_observer.reset(new TestClient(&m_reactor));
    ASSERT_TRUE(m_observer->Connect(m_server.Port()));
    Report created;
    std::vector<Report> inView;
    ASSERT_TRUE(m_observer->Join(&created, &inView));
    m_observerId = created.id;
    ExpectObserverServed();
    m_before = UsageOf(m_pid);
    ASSERT_GT(m_before.descriptors, 0);
  }

  // The well-behaved client moves and must be told its own move at the next tick.
  void ExpectObserverServed() {
    const BkVector3 to(static_cast<float>(++m_step), 25.0f, 3.0f);
    m_observer->SendMove(Brask::kFullMoveState, to, BkVector3());
    EXPECT_TRUE(ToldOfMove(*m_observer, m_observerId, to))
        << "the well-behaved client is no longer served";
  }

  // Descriptors back to their level (closing takes the server a moment), memory near it or, for
  // a test that brought a crowd, near what the server held with the crowd in: the allocator
  // keeps what a crowd took once it has gone, which under load can be more than the slack.
  void ExpectBackToLevel(long memoryLevelKiB = -1) {
    Usage after = UsageOf(m_pid);
    for (int i = 0; i < 200 && after.descriptors != m_before.descriptors; ++i) {
      m_observer->PumpFor(0.025);
      after = UsageOf(m_pid);
    }
    EXPECT_EQ(after.descriptors, m_before.descriptors);
    if (!kSanitized) {
      EXPECT_LE(after.rssKiB,
                (memoryLevelKiB < 0 ? m_before.rssKiB : memoryLevelKiB) + kMemorySlackKiB);
    }
    std::printf("server before: %ld KiB, %d descriptors; after: %ld KiB, %d descriptors\n",
                m_before.rssKiB, m_before.descriptors, after.rssKiB, after.descriptors);
  }

  void ExpectHealthy(long memoryLevelKiB = -1) {
    ExpectObserverServed();
    ExpectBackToLevel(memoryLevelKiB);
  }

  // A raw client that has asked for its player and been answered.
  std::unique_ptr<TestClient> JoinedClient(int* id) {
    std::unique_ptr<TestClient> client(new TestClient(&m_reactor));
    EXPECT_TRUE(client->Connect(m_server.Port()));
    Report created;
    std::vector<Report> inView;
    EXPECT_TRUE(client->Join(&created, &inView));
    *id = created.id;
    return client;
  }

  BkIOReactor m_reactor;
  ServerProcess m_server;
  pid_t m_pid = -1;
  std::unique_ptr<TestClient> m_observer;
  int m_observerId = 0;
  int m_step = 0;
  Usage m_before;
};

// The first frame the client receives answers its player request.
void ExpectPlayerCreated(RawClient& client) {
  const std::string answer = client.Receive(2.0);
  ASSERT_GE(answer.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(answer[2]) | (static_cast<unsigned char>(answer[3]) << 8),
            Brask::MSG_PLAYER_CREATED);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string Tail(const std::string& text) {
  return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

bool HostileTest::ToldOfMove(TestClient& client, int id, const BkVector3& to) {
  Report moved;
  for (int i = 0; i < 50; ++i) {
    if (!client.NextAbout(Brask::MSG_MOVE, id, &moved)) return false;
    if (moved.position.x == to.x && moved.position.z == to.z) return true;
  }
  return false;
}

TEST_F(HostileTest, FramesOfImpossibleLengthsOrOpcodeZeroEndTheirConnection) {
  const struct {
    unsigned short length;
    unsigned short opcode;
  } cases[] = {{0, 30001}, {3, 30001}, {49153, 30001}, {65535, 30012}, {4, 0}, {9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    RawClient hostile;
    ASSERT_TRUE(hostile.Connect(m_server.Port()));
    ASSERT_TRUE(hostile.Send(FrameWithLength(c.length, c.opcode, std::string(16, 'x'))));
    EXPECT_TRUE(hostile.WaitForEnd(5.0)) << "the server kept the connection";
    ExpectObserverServed();
  }
  ExpectBackToLevel();
}

TEST_F(HostileTest, UnknownOpcodesAreIgnoredAndTheConnectionServed) {
  RawClient hostile;
  ASSERT_TRUE(hostile.Connect(m_server.Port()));
  const unsigned short opcodes[] = {1, 29999, 30000, 30002, 30013, 30014, 30015, 41000, 65535};
  for (unsigned short opcode : opcodes) {
    ASSERT_TRUE(hostile.Send(Frame(opcode, std::string(opcode % 40, '\x7f'))));
  }
  // Still served: a player request after them is answered.
  ASSERT_TRUE(hostile.Send(Frame(Brask::MSG_PLAYER_REQUEST, "")));
  ExpectPlayerCreated(hostile);
  hostile.Close();
  ExpectHealthy();
}

TEST_F(HostileTest, EveryGameMessageTruncatedAtEveryByteIsIgnored) {
  int id = 0;
  std::unique_ptr<TestClient> hostile = JoinedClient(&id);
  const std::string block = FullBlock(700.0f, 25.0f, 700.0f, 0.0f, 1.0f, 0.0f);
  const std::string flagged[] = {block, std::string(1, '\x01') + block.substr(1, 12),
                                 std::string(1, '\x0e') + block.substr(13, 12)};
  for (const std::string& whole : flagged) {
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      hostile->SendRaw(Brask::MSG_MOVE,
                       std::vector<unsigned char>(whole.begin(), whole.begin() + cut));
    }
  }
  // None of them moved the player: the next move it is told of is the next whole one.
  const BkVector3 to(-40.0f, 25.0f, 60.0f);
  hostile->SendMove(Brask::kFullMoveState, to, BkVector3());
  Report moved;
  ASSERT_TRUE(hostile->NextAbout(Brask::MSG_MOVE, id, &moved));
  while (moved.position.x == 0.0f && moved.position.z == 0.0f) {
    ASSERT_TRUE(hostile->NextAbout(Brask::MSG_MOVE, id, &moved));  // the entry's own report
  }
  EXPECT_EQ(moved.position.x, to.x);  // the first move after the truncated ones is this one
  EXPECT_EQ(moved.position.z, to.z);
  hostile->Close();
  ExpectHealthy();
}

TEST_F(HostileTest, NonFinitePositionsAndDirectionsAreDiscarded) {
  int id = 0;
  std::unique_ptr<TestClient> hostile = JoinedClient(&id);
  const BkVector3 bad[][2] = {{{kNaN, 25, 0}, {}},        {{0, kInf, 0}, {}},
                              {{0, 25, -kInf}, {}},       {{1, 25, 1}, {kNaN, 0, 0}},
                              {{1, 25, 1}, {0, kInf, 0}}, {{1, 25, 1}, {0, 0, -kNaN}}};
  for (const auto& move : bad) hostile->SendMove(Brask::kFullMoveState, move[0], move[1]);
  hostile->PumpFor(0.3);
  for (const Report& r : hostile->Received()) {
    EXPECT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.position.y) &&
                std::isfinite(r.position.z));
    EXPECT_TRUE(std::isfinite(r.direction.x) && std::isfinite(r.direction.y) &&
                std::isfinite(r.direction.z));
    if (r.opcode == Brask::MSG_MOVE && r.id == id) {
      EXPECT_NE(r.position.x, 1.0f);
    }
  }
  hostile->Close();
  ExpectHealthy();
}

TEST_F(HostileTest, ABurstFarBeyondTheMoveCapEndsAtItsLastRequest) {
  int id = 0;
  std::unique_ptr<TestClient> hostile = JoinedClient(&id);
  const int burst = 2000;
  for (int i = 1; i <= burst; ++i) {
    hostile->SendMove(Brask::kFullMoveState, BkVector3(static_cast<float>(i), 25, -3), BkVector3());
  }
  EXPECT_TRUE(ToldOfMove(*hostile, id, BkVector3(static_cast<float>(burst), 25, -3)))
      << "the burst's last request never came back";
  EXPECT_TRUE(m_server.WaitForOutput(" move requests folded", 5.0));
  hostile->Close();
  ExpectHealthy();
}

TEST_F(HostileTest, ASecondPlayerRequestMakesNoSecondPlayer) {
  int id = 0;
  std::unique_ptr<TestClient> hostile = JoinedClient(&id);
  hostile->SendPlayerRequest();
  hostile->PumpFor(0.5);
  for (const Report& r : hostile->Received()) EXPECT_NE(r.opcode, Brask::MSG_PLAYER_CREATED);
  // The observer, beside it at the start position, sees exactly one new player.
  m_observer->Received().clear();
  hostile->SendMove(Brask::kFullMoveState, BkVector3(5, 25, 3), BkVector3());
  m_observer->PumpFor(0.5);
  for (const Report& r : m_observer->Received()) {
    if (r.opcode == Brask::MSG_ENTER_VIEW) {
      EXPECT_EQ(r.id, id);
    }
  }
  hostile->Close();
  ExpectHealthy();
}

TEST_F(HostileTest, FiveHundredConnectionsDroppedMidFrame) {
  std::mt19937 rng(20261231);
  const std::string frames = Frame(Brask::MSG_PLAYER_REQUEST, "") +
                             Frame(Brask::MSG_MOVE, FullBlock(9, 25, 9, 0, 0, 0)) +
                             Frame(30999, std::string(300, 'z'));
  for (int i = 0; i < 500; ++i) {
    RawClient hostile;
    ASSERT_TRUE(hostile.Connect(m_server.Port()));
    const size_t cut = std::uniform_int_distribution<size_t>(0, frames.size())(rng);
    hostile.Send(frames.substr(0, cut));
    hostile.Close(rng() % 2 == 0);
    if (i % 100 == 99) ExpectObserverServed();
  }
  ExpectHealthy();
}

TEST_F(HostileTest, AClientThatNeverReadsIsEndedAtTheOutputCeiling) {
  // Jumping between a crowd and an empty corner makes the whole crowd enter and leave its view:
  // reports pile up at the server for a client that reads none of them, even with its moves
  // folded to a few per tick.
  Watchers crowd(&m_reactor, m_server.Port());
  ASSERT_TRUE(crowd.Join(kCrowd, kSpot, 300.0f));
  ASSERT_TRUE(crowd.PumpUntil([&] { return crowd.AllArrived(); }));
  const long crowdKiB = UsageOf(m_pid).rssKiB;
  RawClient hostile;
  ASSERT_TRUE(hostile.Connect(m_server.Port(), 4096));
  ASSERT_TRUE(hostile.Send(Frame(Brask::MSG_PLAYER_REQUEST, "")));
  const std::string near = Frame(Brask::MSG_MOVE, FullBlock(kSpot.x, 25, kSpot.z, 0, 0, 0));
  const std::string far = Frame(Brask::MSG_MOVE, FullBlock(kCorner.x, 25, kCorner.z, 0, 0, 0));
  std::string burst;
  for (int i = 0; i < 200; ++i) burst += near + far;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (int round = 0; !ended && std::chrono::steady_clock::now() < deadline; ++round) {
    ended = !hostile.Send(burst);
    crowd.Pump();
    if (round % 50 == 0) ExpectObserverServed();
  }
  EXPECT_TRUE(ended || hostile.WaitForEnd(10.0)) << "the server never ended the connection";
  EXPECT_TRUE(m_server.WaitForOutput("Socket add send buffuer error.", 5.0));
  hostile.Close();
  crowd.Leave(0, crowd.Size());
  ExpectHealthy(crowdKiB);
}

TEST_F(HostileTest, ACrowdJoiningOneSpotAndLeavingAtOnceLosesNothing) {
  const int witnesses = 4;
  Watchers watchers(&m_reactor, m_server.Port());
  ASSERT_TRUE(watchers.Join(witnesses, kSpot, 100.0f));
  ASSERT_TRUE(watchers.Join(kCrowd, kSpot, 300.0f));
  std::string why;
  EXPECT_TRUE(watchers.PumpUntil([&] { return watchers.AllArrived() && watchers.ViewsMatch(); }))
      << (watchers.ViewsMatch(&why), why);
  const long crowdKiB = UsageOf(m_pid).rssKiB;
  ExpectObserverServed();
  watchers.Leave(witnesses, kCrowd);
  // The witnesses are told of every one that left, and of nothing else.
  EXPECT_TRUE(watchers.PumpUntil([&] { return watchers.ViewsMatch(); }))
      << (watchers.ViewsMatch(&why), why);
  EXPECT_EQ(watchers[0].seen.size(), static_cast<size_t>(witnesses - 1));
  ExpectObserverServed();
  watchers.Leave(0, witnesses);
  ExpectBackToLevel(crowdKiB);
}

TEST_F(HostileTest, ATeleportFloodBesideACrowdLosesNothing) {
  Watchers watchers(&m_reactor, m_server.Port());
  ASSERT_TRUE(watchers.Join(kCrowd, kSpot, 300.0f));
  ASSERT_TRUE(watchers.Join(1, kCorner, 0.0f));
  Watcher& flooder = watchers[kCrowd];
  std::string why;
  ASSERT_TRUE(watchers.PumpUntil([&] { return watchers.AllArrived() && watchers.ViewsMatch(); }))
      << (watchers.ViewsMatch(&why), why);
  const long crowdKiB = UsageOf(m_pid).rssKiB;
  // Back and forth between the crowd and the corner as fast as the requests can be queued, with
  // every client served between the batches; it ends in the crowd.
  const BkVector3 inCrowd = kSpot + BkVector3(0.5f, 0.0f, 0.5f);
  for (int batch = 0; batch < 40; ++batch) {
    for (int i = 0; i < 500; ++i) flooder.MoveTo(i % 2 == 0 ? kCorner : inCrowd);
    watchers.PumpFor(0.01);
  }
  EXPECT_TRUE(watchers.PumpUntil([&] { return watchers.AllArrived() && watchers.ViewsMatch(); }))
      << (watchers.ViewsMatch(&why), why);
  EXPECT_EQ(flooder.seen.size(), static_cast<size_t>(kCrowd));
  EXPECT_TRUE(m_server.WaitForOutput(" move requests folded", 5.0));
  ExpectObserverServed();
  watchers.Leave(0, watchers.Size());
  ExpectBackToLevel(crowdKiB);
}

TEST_F(HostileTest, AClientSendingOneByteASecondIsServedInTheEnd) {
  RawClient slow;
  ASSERT_TRUE(slow.Connect(m_server.Port()));
  const std::string request = Frame(Brask::MSG_PLAYER_REQUEST, "\x01");
  for (char byte : request) {
    ASSERT_TRUE(slow.Send(std::string(1, byte)));
    ExpectObserverServed();  // a tick or more passes meanwhile
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  ExpectPlayerCreated(slow);
  slow.Close();
  ExpectBackToLevel();
}

// Its own server, started with a low descriptor limit (what `ulimit -n` sets for a child).
TEST(HostileLimitTest, ConnectingUntilTheDescriptorLimitThenTheServerRecovers) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need descriptors of their own at the limit";
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = {64, saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  ServerProcess server;
  const bool started = server.StartListening();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(started) << server.Output();

  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  TestClient observer(&reactor);
  ASSERT_TRUE(observer.Connect(server.Port()));
  Report created;
  std::vector<Report> inView;
  ASSERT_TRUE(observer.Join(&created, &inView));

  std::vector<std::unique_ptr<RawClient>> flood;
  for (int i = 0; i < 120; ++i) {
    flood.emplace_back(new RawClient);
    ASSERT_TRUE(flood.back()->Connect(server.Port()));  // the backlog takes what is not accepted
    flood.back()->Send(Frame(Brask::MSG_PLAYER_REQUEST, ""));
  }
  observer.PumpFor(1.0);
  EXPECT_LT(Count(server.Output(), "client connect"), 121u)
      << "the flood never reached the descriptor limit";
  flood.clear();

  // Served again: the observer's moves are reported and a new client gets its player.
  const BkVector3 to(12.0f, 25.0f, 12.0f);
  observer.SendMove(Brask::kFullMoveState, to, BkVector3());
  EXPECT_TRUE(HostileTest::ToldOfMove(observer, created.id, to)) << Tail(server.Output());
  TestClient late(&reactor);
  ASSERT_TRUE(late.Connect(server.Port())) << Tail(server.Output());
  Report lateCreated;
  std::vector<Report> lateInView;
  EXPECT_TRUE(late.Join(&lateCreated, &lateInView));
}

// Clients come and go, then SIGINT: a clean stop, and under LeakSanitizer no leak reported.
TEST(HostileLeakTest, AServerRunWithClientsComingAndGoingStopsWithoutALeak) {
  ServerProcess server;
  ASSERT_TRUE(server.StartListening()) << server.Output();
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  for (int round = 0; round < 5; ++round) {
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 4; ++i) {
      clients.emplace_back(new TestClient(&reactor));
      ASSERT_TRUE(clients.back()->Connect(server.Port()));
      Report created;
      std::vector<Report> inView;
      ASSERT_TRUE(clients.back()->Join(&created, &inView));
      clients.back()->SendMove(Brask::kFullMoveState,
                               BkVector3(100.0f * static_cast<float>(i), 25, 50), BkVector3());
    }
    clients.back()->PumpFor(0.3);
  }
  EXPECT_EQ(server.Stop(SIGINT), 0) << server.Output();
  EXPECT_EQ(server.Output().find("LeakSanitizer"), std::string::npos) << server.Output();
}

}  // namespace
