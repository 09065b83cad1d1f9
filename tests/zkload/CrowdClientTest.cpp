// A crowd member's picture, fed the server's reports directly, without a connection.
#include "BkIOReactor.h"
#include "CrowdClient.h"
#include "CrowdRegistry.h"
#include "GameMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CrowdClientTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_reactor.Initialize()); }

  CrowdClient* Member() {
    m_members.emplace_back(new CrowdClient(&m_reactor, &m_registry, BkVector3(-4000, 25, -4000)));
    return m_members.back().get();
  }
  static void Tell(CrowdClient* c, BkPacket packet) { c->OnPacket(&packet); }
  static BkPacket Report(unsigned short opcode, int id) {
    return Brask::MakeEntityReport(opcode, id, BkVector3(), BkVector3());
  }
  static void Created(CrowdClient* c, int id) { Tell(c, Report(Brask::MSG_PLAYER_CREATED, id)); }
  static void Entered(CrowdClient* c, int id) { Tell(c, Report(Brask::MSG_ENTER_VIEW, id)); }
  static void Left(CrowdClient* c, int id) { Tell(c, Brask::MakeLeftView(id)); }

  BkIOReactor m_reactor;
  CrowdRegistry m_registry{3};
  std::vector<std::unique_ptr<CrowdClient>> m_members;
};

TEST_F(CrowdClientTest, SeesEveryOtherMemberOnceAllIdsAreKnownAndTheyEntered) {
  CrowdClient* a = Member();
  CrowdClient* b = Member();
  CrowdClient* c = Member();
  Created(a, 21);
  Created(b, 22);
  Entered(a, 22);
  Entered(a, 5);   // an NPC, which is no member
  Entered(a, 23);  // a member whose own report is still on its way
  EXPECT_FALSE(a->Check(100));
  Created(c, 23);
  EXPECT_TRUE(m_registry.Complete());
  EXPECT_TRUE(a->Check(200));
  EXPECT_EQ(200u, a->CompleteMicros());
  // Counted from then on, report by report.
  EXPECT_FALSE(b->Check(300));
  Entered(b, 21);
  Left(b, 21);
  Entered(b, 23);
  EXPECT_FALSE(b->Complete());
  Entered(b, 21);
  EXPECT_TRUE(b->Check(400));
  EXPECT_NE(0u, b->CompleteMicros());
  EXPECT_EQ(0u, a->Faults() + b->Faults());
}

TEST_F(CrowdClientTest, ReportsThatContradictThePictureAreFaults) {
  CrowdClient* a = Member();
  Created(a, 21);
  Entered(a, 22);
  Entered(a, 22);                            // entered twice
  Left(a, 7);                                // left unseen
  Created(a, 30);                            // a second player
  Tell(a, BkPacket(Brask::MSG_LEAVE_VIEW));  // too short
  EXPECT_EQ(4u, a->Faults());
  CrowdClient* b = Member();
  Created(b, 21);  // an id another member has
  EXPECT_EQ(1u, b->Faults());
  EXPECT_FALSE(b->HasPlayer());
}

}  // namespace
