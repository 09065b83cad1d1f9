// The real Zonekeep program, driven over loopback by test clients.
#include "GameMessages.h"
#include "ServerProcess.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <set>

namespace {

const int kFirstPlayerId = 21;
const BkVector3 kZero(0, 0, 0);
const BkVector3 kPlayerStart(0, 25, 0);

float Distance(const BkVector3& a, const BkVector3& b) { return (a - b).Length(); }

bool StrictlyInsideSquare(const BkVector3& p, const BkVector3& centre, float half) {
  return std::fabs(p.x - centre.x) < half && std::fabs(p.z - centre.z) < half;
}

std::set<int> IdsOf(const std::vector<Report>& reports) {
  std::set<int> ids;
  for (const Report& r : reports) {
    ids.insert(r.id);
  }
  return ids;
}

class ZonekeepTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_reactor.Initialize());
    m_startedAt = std::time(nullptr);
    ASSERT_TRUE(m_server.StartListening()) << m_server.Output();
    m_listeningAt = std::time(nullptr);
  }

  std::unique_ptr<TestClient> Connect() {
    auto client = std::make_unique<TestClient>(&m_reactor);
    EXPECT_TRUE(client->Connect(m_server.Port()));
    return client;
  }

  // A client with a player; its entry's reports in `inView`, the first tick's echo consumed.
  std::unique_ptr<TestClient> Join(int expectedId, std::vector<Report>* inView) {
    auto client = Connect();
    Report created;
    EXPECT_TRUE(client->Join(&created, inView));
    EXPECT_EQ(created.id, expectedId);
    Report echo;
    EXPECT_TRUE(client->NextAbout(Brask::MSG_MOVE, expectedId, &echo));
    return client;
  }

  // Collects the entered-view reports of a move to `to` until the next echo of the mover.
  std::vector<Report> MoveAndCollect(TestClient* client, int id, const BkVector3& to,
                                     unsigned short opcode = Brask::MSG_ENTER_VIEW) {
    client->SendMove(15, to, kZero);
    std::vector<Report> collected;
    Report r;
    while (client->Next(&r) && !(r.opcode == Brask::MSG_MOVE && r.id == id)) {
      if (r.opcode == opcode) {
        collected.push_back(r);
      }
    }
    return collected;
  }

  // Reports of `opcode` about `id` that arrive within `seconds`.
  static int CountAbout(TestClient* client, unsigned short opcode, int id, double seconds) {
    client->PumpFor(seconds);
    int count = 0;
    for (const Report& r : client->Received()) {
      count += r.opcode == opcode && r.id == id;
    }
    client->Received().clear();
    return count;
  }

  BkIOReactor m_reactor;
  ServerProcess m_server;
  // The server seeds rand() with the time at its start, some second in between.
  std::time_t m_startedAt = 0;
  std::time_t m_listeningAt = 0;
};

TEST_F(ZonekeepTest, FirstPlayerIsAnnouncedThenSeesTheNpcsAroundItsEntry) {
  auto client = Connect();
  Report created;
  std::vector<Report> entry;
  ASSERT_TRUE(client->Join(&created, &entry));
  EXPECT_EQ(created.id, kFirstPlayerId);
  EXPECT_EQ(created.position, kZero);
  EXPECT_EQ(created.direction, kZero);

  Report echo;
  ASSERT_TRUE(client->Next(&echo));
  EXPECT_EQ(echo.opcode, Brask::MSG_MOVE);
  EXPECT_EQ(echo.id, kFirstPlayerId);
  EXPECT_EQ(echo.position, kPlayerStart);
  EXPECT_EQ(echo.direction, kZero);

  // From the middle of the spawn area every NPC is in view: the rest of them comes in now.
  const std::vector<Report> rest =
      MoveAndCollect(client.get(), kFirstPlayerId, BkVector3(500, 25, 500));
  std::set<int> all = IdsOf(entry);
  for (const Report& r : rest) {
    EXPECT_TRUE(all.insert(r.id).second) << "entered twice: " << r.id;
  }
  std::set<int> expected;
  for (int id = 1; id <= 20; ++id) {
    expected.insert(id);
  }
  EXPECT_EQ(all, expected);
  const BkVector3 entryPoint(0, 10, 0);
  for (const Report& r : entry) {
    EXPECT_TRUE(StrictlyInsideSquare(r.position, entryPoint, 800)) << r.id;
  }
  for (const Report& r : rest) {
    EXPECT_FALSE(StrictlyInsideSquare(r.position, entryPoint, 800)) << r.id;
  }
  entry.insert(entry.end(), rest.begin(), rest.end());
  for (const Report& r : entry) {
    EXPECT_GE(r.position.x, 0);
    EXPECT_LT(r.position.x, 1000);
    EXPECT_GE(r.position.y, 0);
    EXPECT_LT(r.position.y, 200);
    EXPECT_GE(r.position.z, 0);
    EXPECT_LT(r.position.z, 1000);
    EXPECT_EQ(r.direction, kZero);
  }
}

// One draw as the server makes it: rand() mod n for the whole part, then the hundredths.
float Draw(int n) {
  const int whole = std::rand() % n;
  const int hundredths = std::rand() % 100;
  return static_cast<float>(whole + hundredths / 100.0);
}

// Where NPCs 1 to 20 spawn from `seed`: each NPC's z is drawn first, then y, then x.
std::map<int, BkVector3> SpawnPositions(unsigned seed) {
  std::srand(seed);
  std::map<int, BkVector3> positions;
  for (int id = 1; id <= 20; ++id) {
    const float z = Draw(1000);
    const float y = Draw(200);
    const float x = Draw(1000);
    positions[id] = BkVector3(x, y, z);
  }
  return positions;
}

TEST_F(ZonekeepTest, NpcsStandWhereTheSeededDrawsPutThem) {
  std::vector<Report> seen;
  auto client = Join(kFirstPlayerId, &seen);
  // Reported as they come into view, before any of them has taken a step.
  const std::vector<Report> rest =
      MoveAndCollect(client.get(), kFirstPlayerId, BkVector3(500, 25, 500));
  seen.insert(seen.end(), rest.begin(), rest.end());
  std::map<int, BkVector3> reported;
  for (const Report& r : seen) {
    reported[r.id] = r.position;
  }
  ASSERT_EQ(reported.size(), 20u);
  bool matched = false;
  for (std::time_t seed = m_startedAt; seed <= m_listeningAt && !matched; ++seed) {
    matched = SpawnPositions(static_cast<unsigned>(seed)) == reported;
  }
  EXPECT_TRUE(matched) << "no seed from " << m_startedAt << " to " << m_listeningAt;
}

TEST_F(ZonekeepTest, MoveRequestsAreAppliedAndEchoedAtTheNextTick) {
  auto client = Connect();
  client->SendMove(15, BkVector3(1, 2, 3), kZero);
  client->PumpFor(0.4);
  EXPECT_TRUE(client->Received().empty()) << "a move before the player request was answered";

  Report created;
  std::vector<Report> entry;
  ASSERT_TRUE(client->Join(&created, &entry));
  const int id = created.id;
  Report echo;
  ASSERT_TRUE(client->NextAbout(Brask::MSG_MOVE, id, &echo));

  client->SendMove(1, BkVector3(5, 25, 5), BkVector3(9, 9, 9));
  ASSERT_TRUE(client->NextAbout(Brask::MSG_MOVE, id, &echo));
  EXPECT_EQ(echo.position, BkVector3(5, 25, 5));
  EXPECT_EQ(echo.direction, kZero);

  const BkVector3 turned(0.1f, 0.2f, 0.3f);
  client->SendMove(15, BkVector3(10, 25, 10), turned);
  ASSERT_TRUE(client->NextAbout(Brask::MSG_MOVE, id, &echo));
  EXPECT_EQ(echo.position, BkVector3(10, 25, 10));
  EXPECT_EQ(echo.direction, turned);

  // Under 0.01 units the position stays, yet the request counts as a turn.
  client->SendMove(1, BkVector3(10.005f, 25, 10), kZero);
  ASSERT_TRUE(client->NextAbout(Brask::MSG_MOVE, id, &echo));
  EXPECT_EQ(echo.position, BkVector3(10, 25, 10));
  EXPECT_EQ(echo.direction, turned);

  // An absent block changes nothing, yet counts as a turn.
  client->SendRaw(Brask::MSG_MOVE, {0});
  ASSERT_TRUE(client->NextAbout(Brask::MSG_MOVE, id, &echo));
  EXPECT_EQ(echo.position, BkVector3(10, 25, 10));
  EXPECT_EQ(echo.direction, turned);

  // A body too short for its flags, and one with a non-finite value, are dropped whole.
  std::vector<unsigned char> shortBody(20, 0);
  shortBody[0] = 15;
  client->SendRaw(Brask::MSG_MOVE, shortBody);
  EXPECT_EQ(CountAbout(client.get(), Brask::MSG_MOVE, id, 0.4), 0);
  client->SendMove(1, BkVector3(NAN, 25, 0), kZero);
  EXPECT_EQ(CountAbout(client.get(), Brask::MSG_MOVE, id, 0.4), 0);

  client->SendMove(1, BkVector3(20, 25, 20), kZero);
  ASSERT_TRUE(client->NextAbout(Brask::MSG_MOVE, id, &echo));
  EXPECT_EQ(echo.position, BkVector3(20, 25, 20));
  EXPECT_EQ(echo.direction, turned);
}

TEST_F(ZonekeepTest, OneClientCannotHoldTwoPlayers) {
  std::vector<Report> entry;
  auto first = Join(kFirstPlayerId, &entry);
  first->SendPlayerRequest();
  first->PumpFor(0.4);
  for (const Report& r : first->Received()) {
    EXPECT_NE(r.opcode, Brask::MSG_PLAYER_CREATED);
    EXPECT_NE(r.id, kFirstPlayerId + 1);
  }
  first->Close();
  // The one player went with the connection, so its id is free again.
  std::vector<Report> again;
  Join(kFirstPlayerId, &again);
}

TEST_F(ZonekeepTest, SecondClientFollowsTheFirst) {
  std::vector<Report> entryA, entryB;
  auto a = Join(kFirstPlayerId, &entryA);
  auto b = Join(kFirstPlayerId + 1, &entryB);
  EXPECT_EQ(IdsOf(entryB).count(kFirstPlayerId), 1u);
  Report r;
  ASSERT_TRUE(a->NextAbout(Brask::MSG_ENTER_VIEW, kFirstPlayerId + 1, &r));
  EXPECT_EQ(r.position, BkVector3(0, 10, 0));

  a->SendMove(1, BkVector3(5000, 25, 0), kZero);
  ASSERT_TRUE(b->NextAbout(Brask::MSG_LEAVE_VIEW, kFirstPlayerId, &r));
  a->SendMove(1, BkVector3(3, 25, 0), kZero);
  ASSERT_TRUE(b->NextAbout(Brask::MSG_ENTER_VIEW, kFirstPlayerId, &r));
  EXPECT_EQ(r.position, BkVector3(3, 25, 0));
  ASSERT_TRUE(b->NextAbout(Brask::MSG_MOVE, kFirstPlayerId, &r));
  EXPECT_EQ(r.position, BkVector3(3, 25, 0));

  // Two moves that arrive together are reported once, with the later state.
  a->SendMove(1, BkVector3(4, 25, 0), kZero);
  a->SendMove(1, BkVector3(6, 25, 0), kZero);
  ASSERT_TRUE(b->NextAbout(Brask::MSG_MOVE, kFirstPlayerId, &r));
  EXPECT_EQ(r.position, BkVector3(6, 25, 0));
  EXPECT_EQ(CountAbout(b.get(), Brask::MSG_MOVE, kFirstPlayerId, 0.4), 0);

  a->Close();
  ASSERT_TRUE(b->NextAbout(Brask::MSG_LEAVE_VIEW, kFirstPlayerId, &r));
  std::vector<Report> entryC;
  auto c = Join(kFirstPlayerId, &entryC);
  EXPECT_EQ(IdsOf(entryC).count(kFirstPlayerId + 1), 1u);
}

TEST_F(ZonekeepTest, JumpFarAwayLeavesEveryViewAndEntersTheNewOne) {
  std::vector<Report> entryB;
  auto b = Join(kFirstPlayerId, &entryB);
  const BkVector3 far(5000, 25, 0);
  b->SendMove(1, far, kZero);
  Report r;
  ASSERT_TRUE(b->NextAbout(Brask::MSG_MOVE, kFirstPlayerId, &r));

  std::vector<Report> entryA;
  auto a = Join(kFirstPlayerId + 1, &entryA);
  std::set<int> seen = IdsOf(entryA);
  EXPECT_EQ(seen.count(kFirstPlayerId), 0u);
  a->PumpFor(0.2);
  for (const Report& m : a->Received()) {
    if (m.opcode == Brask::MSG_ENTER_VIEW) seen.insert(m.id);
    if (m.opcode == Brask::MSG_LEAVE_VIEW) seen.erase(m.id);
  }
  a->Received().clear();

  ASSERT_FALSE(seen.empty());

  a->SendMove(1, BkVector3(5000, 25, 10), kZero);
  a->PumpFor(0.5);
  // Moved reports of a tick that ran before the jump may come first; the jump's own reports
  // start with the first left view.
  std::deque<Report>& received = a->Received();
  while (!received.empty() && received.front().opcode == Brask::MSG_MOVE) {
    received.pop_front();
  }
  std::multiset<int> left;
  std::vector<int> entered;
  for (const Report& m : received) {
    if (m.opcode == Brask::MSG_LEAVE_VIEW) {
      left.insert(m.id);
    } else if (m.opcode == Brask::MSG_ENTER_VIEW) {
      entered.push_back(m.id);
      EXPECT_EQ(m.position, far);
    } else {
      EXPECT_EQ(m.opcode, Brask::MSG_MOVE);
      EXPECT_EQ(m.id, kFirstPlayerId + 1) << "moved report about another entity";
    }
  }
  EXPECT_EQ(left, std::multiset<int>(seen.begin(), seen.end()));
  EXPECT_EQ(entered, std::vector<int>{kFirstPlayerId});
  ASSERT_TRUE(b->NextAbout(Brask::MSG_ENTER_VIEW, kFirstPlayerId + 1, &r));
}

// Reports about NPC `id` until `count` have come, or until one stands on `goal`.
std::vector<Report> ReportsAbout(TestClient* client, int id, size_t count,
                                 const BkVector3* goal = nullptr) {
  std::vector<Report> reports;
  Report r;
  while (reports.size() < count && client->NextAbout(Brask::MSG_MOVE, id, &r)) {
    reports.push_back(r);
    if (goal && r.position == *goal) {
      break;
    }
  }
  return reports;
}

float YawTowards(const BkVector3& from, const BkVector3& to) {
  return std::atan2(to.x - from.x, to.z - from.z);
}

// Each report is 2 units closer to `goal` than the one before and faces it, until one lands on
// it; the landing step is the last one.
void ExpectSteadyApproach(const std::vector<Report>& reports, const BkVector3& goal) {
  for (size_t i = 1; i < reports.size(); ++i) {
    const float before = Distance(reports[i - 1].position, goal);
    if (reports[i].position == goal) {
      EXPECT_LT(before, 2.0f + 1e-3f) << "report " << i;
      EXPECT_EQ(i + 1, reports.size()) << "moved on after landing";
      return;
    }
    EXPECT_NEAR(before - Distance(reports[i].position, goal), 2.0f, 1e-2f) << "report " << i;
    EXPECT_NEAR(reports[i].direction.y, YawTowards(reports[i - 1].position, goal), 1e-3f)
        << "report " << i;
  }
}

TEST_F(ZonekeepTest, NpcChasesAPlayerThatEntersItsViewAndWalksHomeAfterReachingIt) {
  std::vector<Report> entry;
  auto a = Join(kFirstPlayerId, &entry);
  ASSERT_FALSE(entry.empty());
  // The NPC farthest from the entry point is the least likely to have come close already.
  Report npc = entry.front();
  for (const Report& r : entry) {
    if (r.position.LengthSquared() > npc.position.LengthSquared()) npc = r;
  }
  const BkVector3 home = npc.position;
  const BkVector3 beside(home.x + 9, home.y, home.z);
  a->SendMove(15, beside, kZero);
  Report echo;
  ASSERT_TRUE(a->NextAbout(Brask::MSG_MOVE, kFirstPlayerId, &echo));

  // Steps of 2, then it lands on the player and turns home.
  const std::vector<Report> chase = ReportsAbout(a.get(), npc.id, 400, &beside);
  ASSERT_GE(chase.size(), 2u);
  ExpectSteadyApproach(chase, beside);
  ASSERT_EQ(chase.back().position, beside);
  EXPECT_NEAR(chase.back().direction.y, YawTowards(beside, home), 1e-3f);
  EXPECT_EQ(chase.back().direction.x, 0.0f);

  // 9 units home: four steps of 2 and the landing; then it stands still.
  std::vector<Report> back = ReportsAbout(a.get(), npc.id, 5, &home);
  ASSERT_EQ(back.size(), 5u);
  back.insert(back.begin(), chase.back());
  ExpectSteadyApproach(back, home);
  EXPECT_EQ(back.back().position, home);
  EXPECT_EQ(CountAbout(a.get(), Brask::MSG_MOVE, npc.id, 0.4), 0) << "home but still moving";
}

TEST_F(ZonekeepTest, NpcWalksHomeWhenTheChasedPlayerDisconnects) {
  std::vector<Report> entryA;
  auto a = Join(kFirstPlayerId, &entryA);
  // In the middle of the spawn area every idle NPC sees the player and chases it.
  const BkVector3 middle(500, 25, 500);
  std::vector<Report> homes = MoveAndCollect(a.get(), kFirstPlayerId, middle);
  homes.insert(homes.end(), entryA.begin(), entryA.end());
  ASSERT_EQ(homes.size(), 20u);
  EXPECT_TRUE(m_server.WaitForOutput("MoveTo 21"));
  Report npc = homes.front();
  for (const Report& r : homes) {
    if (Distance(r.position, middle) > Distance(npc.position, middle)) npc = r;
  }
  ASSERT_GT(Distance(npc.position, middle), 100.0f);

  std::vector<Report> entryB;
  auto b = Join(kFirstPlayerId + 1, &entryB);
  b->SendMove(1, middle + BkVector3(0, 0, 1), kZero);
  std::vector<Report> chase = ReportsAbout(b.get(), npc.id, 4);
  ASSERT_EQ(chase.size(), 4u);
  ExpectSteadyApproach(chase, middle);

  a->Close();
  Report r;
  ASSERT_TRUE(b->NextAbout(Brask::MSG_LEAVE_VIEW, kFirstPlayerId, &r));
  // The tick that finds the target gone turns the NPC home; the steps follow.
  const std::vector<Report> back = ReportsAbout(b.get(), npc.id, 5);
  ASSERT_EQ(back.size(), 5u);
  EXPECT_NEAR(back.front().direction.y, YawTowards(back.front().position, npc.position), 1e-3f);
  ExpectSteadyApproach(back, npc.position);
  EXPECT_TRUE(m_server.WaitForOutput(" move faild"));
}

TEST_F(ZonekeepTest, InterruptWhileNpcsChaseStopsCleanly) {
  std::vector<Report> entryA, entryB;
  auto a = Join(kFirstPlayerId, &entryA);
  MoveAndCollect(a.get(), kFirstPlayerId, BkVector3(500, 25, 500));
  auto b = Join(kFirstPlayerId + 1, &entryB);
  a->PumpFor(0.3);
  EXPECT_EQ(m_server.Stop(SIGINT), 0) << m_server.Output();
  EXPECT_NE(m_server.Output().find(" has stopped"), std::string::npos);
}

TEST_F(ZonekeepTest, ConnectionsAreLoggedAndOneWithoutAPlayerDestroysNothing) {
  auto client = Connect();
  EXPECT_TRUE(m_server.WaitForOutput("client connect"));
  client->Close();
  EXPECT_TRUE(m_server.WaitForOutput("client disconnect"));
  std::vector<Report> entry;
  auto player = Join(kFirstPlayerId, &entry);
  std::vector<Report> rest = MoveAndCollect(player.get(), kFirstPlayerId, BkVector3(500, 25, 500));
  EXPECT_EQ(entry.size() + rest.size(), 20u);
}

TEST_F(ZonekeepTest, BrokenFrameIsLoggedAndEndsOnlyItsConnection) {
  std::vector<Report> entry;
  auto player = Join(kFirstPlayerId, &entry);
  auto broken = Connect();
  // A frame of opcode 0, which no sender may use.
  const unsigned char frame[] = {0x05, 0x00, 0x00, 0x00, 0x01};
  ASSERT_TRUE(broken->SendBuffer(frame, sizeof frame));
  EXPECT_TRUE(broken->PumpUntil([&] { return broken->Disconnected(); }));
  EXPECT_TRUE(m_server.WaitForOutput("client error(0)socket(")) << m_server.Output();
  player->SendMove(1, BkVector3(5, 25, 5), kZero);
  Report echo;
  ASSERT_TRUE(player->NextAbout(Brask::MSG_MOVE, kFirstPlayerId, &echo));
  EXPECT_EQ(echo.position, BkVector3(5, 25, 5));
}

struct StartCase {
  const char* name;
  const char* ip;
  const char* expected;
  bool exitsWithError;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ZonekeepStart : public testing::TestWithParam<StartCase> {};

TEST_P(ZonekeepStart, ReportsItsAcceptor) {
  const StartCase& c = GetParam();
  ServerProcess server;
  const unsigned short port = server.Port();
  server.Start(std::string("<ip>") + c.ip + "</ip><port>" + std::to_string(port) + "</port>");
  std::string expected = c.expected;
  if (!c.exitsWithError) {
    expected += std::to_string(port);
  }
  EXPECT_TRUE(server.WaitForOutput(expected)) << server.Output();
  if (c.exitsWithError) {
    EXPECT_GT(server.Wait(), 0) << server.Output();
  } else {
    EXPECT_EQ(server.Stop(SIGINT), 0) << server.Output();
  }
}

// A port that is not a whole number from 0 to 65535 stops start-up instead of being replaced.
class ZonekeepPort : public testing::TestWithParam<const char*> {};

TEST_P(ZonekeepPort, ThatIsNoPortStopsStartUp) {
  ServerProcess server;
  server.Start(std::string("<ip>127.0.0.1</ip><port>") + GetParam() + "</port>");
  EXPECT_EQ(server.Wait(), 1) << server.Output();
  EXPECT_NE(server.Output().find(std::string("init acceptor port error(") + GetParam() + ")."),
            std::string::npos)
      << server.Output();
  EXPECT_EQ(server.Output().find("acceptor is listening at "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Zonekeep, ZonekeepPort,
                         testing::Values("70000", "-1", "abc", "65536", "54052abc"));

INSTANTIATE_TEST_SUITE_P(
    Zonekeep, ZonekeepStart,
    testing::Values(StartCase{"AnyAddress", "0.0.0.0", "acceptor is listening at 0.0.0.0:", false},
                    StartCase{"EmptyAddress", "", "init acceptor address error.", true},
                    StartCase{"ForeignAddress", "192.0.2.1", "acceptor listen error.", true}),
    [](const testing::TestParamInfo<StartCase>& tested) { return tested.param.name; });

}  // namespace
