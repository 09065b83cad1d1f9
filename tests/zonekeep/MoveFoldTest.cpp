// The per-connection move cap on the process's world, with the ticks driven by the test and the
// folder's clock in its hands.
#include "BkMoveState.h"
#include "GameMessages.h"
#include "MoveFold.h"
#include "RecordingLogger.h"
#include "UpdateManager.h"
#include "ZoneFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Brask::MoveFolder;
using std::chrono::milliseconds;

const unsigned kCap = MoveFolder::kMovesPerTick;

// Keeps where it was each time a tick reported its own move.
class Mover : public Brask::Entity {
public:
  Mover(Brask::EntityType* type, int id) : Entity(type, id) {}
  void OnEntityMoved(Brask::Entity* other) override {
    if (other == this) reported.push_back(GetPosition());
  }
  std::vector<BkVector3> reported;
};

class MoverType : public Brask::EntityType {
public:
  MoverType() : EntityType(0, 0, 0, 0) {}
  Brask::Entity* Create(int id) override { return new Mover(this, id); }
  const char* GetName() override { return "Mover"; }
};

BkPacket MoveRequest(unsigned char flags, const BkVector3& position,
                     const BkVector3& direction = BkVector3()) {
  BkPacket packet(Brask::MSG_MOVE, 0);
  WriteMoveState(&packet, flags, &position, &direction);
  return packet;
}

BkVector3 Step(int i) { return BkVector3(static_cast<float>(i), 25.0f, 0.0f); }

class MoveFoldTest : public ZoneFixture {
protected:
  void SetUp() override {
    static const bool registered = Brask::RegisterEntityType(new MoverType);
    (void)registered;
    m_folder.reset(new MoveFolder(&m_log, [this] { return m_now; }));
    // As the region server does: folded moves go in before the pass reports anything.
    Brask::UpdateManager::Instance()->SetPassStart([this] { m_folder->OnTickStart(); });
    m_mover = static_cast<Mover*>(Spawn("Mover", BkVector3(0, 25, 0)));
  }
  void TearDown() override {
    Brask::UpdateManager::Instance()->SetPassStart(nullptr);
    ZoneFixture::TearDown();
  }

  void Send(const BkPacket& request) { Send(request, m_mover, &m_budget); }
  void Send(const BkPacket& request, Brask::Entity* entity, Brask::MoveBudget* budget) {
    BkPacket copy = request;  // read from its start every time
    m_folder->Handle(budget, entity, &copy);
  }
  // A tick a tenth of a second after the last one.
  void TickLater() {
    m_now += milliseconds(100);
    Tick();
  }
  std::uint64_t FoldedInLines() const;

  RecordingLogger m_log{BK_LOG_TRACE};
  std::chrono::steady_clock::time_point m_now;
  std::unique_ptr<MoveFolder> m_folder;
  Brask::MoveBudget m_budget;
  Mover* m_mover = nullptr;
};

std::uint64_t MoveFoldTest::FoldedInLines() const {
  std::uint64_t total = 0;
  for (const auto& line : m_log.lines) {
    const std::string prefix = "player " + std::to_string(m_mover->GetId()) + ": ";
    EXPECT_EQ(line.second.compare(0, prefix.size(), prefix), 0) << line.second;
    total += std::stoull(line.second.substr(prefix.size()));
  }
  return total;
}

TEST_F(MoveFoldTest, AFloodMovesThePlayerCapTimesATickPlusOnceWithTheNewestRequest) {
  int sent = 0;
  for (int tick = 0; tick < 3; ++tick) {
    int moves = 0;
    BkVector3 last = m_mover->GetPosition();
    for (int i = 0; i < 500; ++i) {
      Send(MoveRequest(Brask::kFullMoveState, Step(++sent)));
      if (m_mover->GetPosition() != last) ++moves;
      last = m_mover->GetPosition();
    }
    EXPECT_EQ(moves, static_cast<int>(kCap));
    EXPECT_EQ(m_mover->GetPosition(), Step(sent - 500 + static_cast<int>(kCap)));
    TickLater();
    // The fold went in before the tick told anyone, so the tick reports the newest request.
    EXPECT_EQ(m_mover->GetPosition(), Step(sent));
    ASSERT_FALSE(m_mover->reported.empty());
    EXPECT_EQ(m_mover->reported.back(), Step(sent));
  }
  EXPECT_EQ(m_mover->reported.size(), 3u);
}

TEST_F(MoveFoldTest, ABurstEndsWhereItsRequestsLeaveThePlayer) {
  const BkVector3 turned(0.1f, 1.5f, 0.2f);
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  BkPacket cut = MoveRequest(Brask::kFullMoveState, Step(900));
  BkPacket tooShort(Brask::MSG_MOVE, 0);
  tooShort.Append(cut.Content(), 20);
  const struct {
    const char* name;
    std::vector<BkPacket> tail;  // after a walk of 3 * kCap steps
    BkVector3 position;
    BkVector3 direction;
  } cases[] = {
      {"a walk", {}, Step(3 * kCap), BkVector3()},
      // Components a late request leaves out keep what the folded ones before it set.
      {"a turn last",
       {MoveRequest(1, Step(700)), MoveRequest(14, Step(0), turned)},
       Step(700),
       turned},
      {"bad ones last",
       {MoveRequest(1, Step(701)), tooShort, MoveRequest(1, BkVector3(kNaN, 25, 0)),
        MoveRequest(14, Step(0), BkVector3(0, kNaN, 0))},
       Step(701),
       BkVector3()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Send(MoveRequest(Brask::kFullMoveState, Step(-1), BkVector3()));
    TickLater();
    for (unsigned i = 1; i <= 3 * kCap; ++i) Send(MoveRequest(1, Step(static_cast<int>(i))));
    for (const BkPacket& request : c.tail) Send(request);
    TickLater();
    EXPECT_EQ(m_mover->GetPosition(), c.position);
    EXPECT_EQ(m_mover->GetDirection(), c.direction);
    EXPECT_EQ(m_mover->reported.back(), c.position);
  }
}

TEST_F(MoveFoldTest, ARealClientsPaceIsAppliedAsItComesAndNeverLogged) {
  // The demonstration client: one request per 20 ms at most, five per tick.
  int sent = 0;
  for (int tick = 0; tick < 30; ++tick) {
    for (int i = 0; i < 5; ++i) {
      Send(MoveRequest(Brask::kFullMoveState, Step(++sent)));
      ASSERT_EQ(m_mover->GetPosition(), Step(sent));
    }
    TickLater();
  }
  EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(MoveFoldTest, TheFoldedCountIsLoggedAtMostOnceASecond) {
  std::uint64_t folded = 0;
  std::vector<std::chrono::steady_clock::time_point> logged;
  for (int tick = 0; tick < 35; ++tick) {
    for (unsigned i = 0; i < kCap + 7; ++i) Send(MoveRequest(1, Step(tick * 100 + i)));
    folded += 7;
    const size_t before = m_log.lines.size();
    TickLater();
    if (m_log.lines.size() > before) logged.push_back(m_now);
  }
  // The flood has stopped; what it folded last is still told, once.
  for (int tick = 0; tick < 30; ++tick) {
    const size_t before = m_log.lines.size();
    TickLater();
    if (m_log.lines.size() > before) logged.push_back(m_now);
  }
  ASSERT_EQ(logged.size(), 5u);  // at 0.1 s, 1.1 s, 2.1 s, 3.1 s, and the rest at 4.1 s
  for (size_t i = 1; i < logged.size(); ++i) {
    EXPECT_GE(logged[i] - logged[i - 1], std::chrono::seconds(1));
  }
  EXPECT_EQ(FoldedInLines(), folded);
  for (const auto& line : m_log.lines) EXPECT_EQ(line.first, BK_LOG_WARN);
}

TEST_F(MoveFoldTest, AFoldWhoseConnectionOrPlayerWentAwayIsDropped) {
  Mover* other = static_cast<Mover*>(Spawn("Mover", BkVector3(0, 25, 0)));
  {
    Brask::MoveBudget closed;
    for (unsigned i = 1; i <= kCap + 1; ++i)
      Send(MoveRequest(1, Step(static_cast<int>(i))), other, &closed);
  }
  for (unsigned i = 1; i <= kCap + 1; ++i) Send(MoveRequest(1, Step(static_cast<int>(i))));
  Destroy(m_mover);
  m_mover = nullptr;
  TickLater();
  EXPECT_EQ(other->GetPosition(), Step(static_cast<int>(kCap)));
  // A folder that goes first leaves the budgets it listed safe to destroy.
  for (unsigned i = 1; i <= kCap + 1; ++i)
    Send(MoveRequest(1, Step(static_cast<int>(i))), other, &m_budget);
  Brask::UpdateManager::Instance()->SetPassStart(nullptr);
  m_folder.reset();
}

}  // namespace
