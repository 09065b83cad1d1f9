#include "RangeTrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Brask::RangeList;
using Brask::RangeListNode;
using Log = std::vector<std::string>;

// A node at keys the test sets; as a trigger bound it logs the crossings reported to it.
struct TestNode : RangeListNode {
  TestNode(const char* nodeName, int type, int rank, float nodeX, float nodeZ, Log* sink)
      : RangeListNode(type, rank), name(nodeName), x(nodeX), z(nodeZ), log(sink) {}
  float X() const override { return x; }
  float Z() const override { return z; }
  void OnCrossX(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) override {
    Record("x", other, moverIsEntity, oldX, oldZ);
  }
  void OnCrossZ(RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) override {
    Record("z", other, moverIsEntity, oldX, oldZ);
  }
  void Record(const char* axis, RangeListNode* other, bool moverIsEntity, float oldX, float oldZ) {
    std::ostringstream out;
    out << name << " " << axis << " " << static_cast<TestNode*>(other)->name
        << (moverIsEntity ? " entity moved from " : " bound moved from ") << oldX << "," << oldZ;
    log->push_back(out.str());
  }
  std::string name;
  float x, z;
  Log* log;
};

class RangeListTest : public ::testing::Test {
protected:
  ~RangeListTest() {
    for (auto& n : nodes) n->Remove();
  }
  TestNode* Entity(const char* name, float x, float z) {
    return Put(name, RangeListNode::TYPE_ENTITY, RangeListNode::TIE_ENTITY, x, z);
  }
  TestNode* Bound(const char* name, float x, float z, bool upper = false) {
    return Put(name, RangeListNode::TYPE_TRIGGER,
               upper ? RangeListNode::TIE_UPPER : RangeListNode::TIE_LOWER, x, z);
  }
  TestNode* Put(const char* name, int type, int rank, float x, float z) {
    nodes.emplace_back(new TestNode(name, type, rank, x, z, &log));
    list.Add(nodes.back().get());
    nodes.back()->Shuffle(Brask::kRangeListEnd, Brask::kRangeListEnd);
    return nodes.back().get();
  }
  void MoveTo(TestNode* n, float x, float z) {
    const float oldX = n->x, oldZ = n->z;
    n->x = x;
    n->z = z;
    n->Shuffle(oldX, oldZ);
  }
  std::string Order(bool xAxis) {
    std::string out;
    for (RangeListNode* n = xAxis ? list.GetHead()->GetNextX() : list.GetHead()->GetNextZ();
         n != list.GetTail(); n = xAxis ? n->GetNextX() : n->GetNextZ()) {
      out += (out.empty() ? "" : " ") + static_cast<TestNode*>(n)->name;
    }
    return out;
  }
  Log TakeLog() {
    Log out;
    out.swap(log);
    return out;
  }
  // Sorted, each report once: a move may repeat a report once per pass.
  Log TakeSet() {
    std::set<std::string> unique;
    for (auto& line : TakeLog()) unique.insert(line);
    return Log(unique.begin(), unique.end());
  }
  // The process's list, which every test leaves empty.
  RangeList& list = *RangeList::Instance();
  Log log;
  std::vector<std::unique_ptr<TestNode>> nodes;
};

TEST_F(RangeListTest, TerminatorsCloseBothListsAtTheExtremeFloats) {
  EXPECT_EQ(list.GetHead()->GetNextX(), list.GetTail());
  EXPECT_EQ(list.GetTail()->GetPrevZ(), list.GetHead());
  EXPECT_EQ(list.GetHead()->GetPrevX(), nullptr);
  EXPECT_EQ(list.GetTail()->GetNextZ(), nullptr);
  EXPECT_EQ(list.GetHead()->X(), -3.4028235e38f);
  EXPECT_EQ(list.GetTail()->Z(), 3.4028235e38f);
  EXPECT_EQ(list.GetHead()->ToString(), "Head");
  EXPECT_EQ(list.GetTail()->ToString(), "Tail");
  EXPECT_EQ(TestNode("n", RangeListNode::TYPE_ENTITY, RangeListNode::TIE_ENTITY, 1.5f, -2, &log)
                .RangeListNode::ToString(),
            "{1.5, -2}");
}

TEST_F(RangeListTest, ANewNodeWalksInFromTheTailReportingEveryBoundItPasses) {
  Bound("b1", 10, 10);
  Entity("p1", 20, 20);
  Bound("b2", 30, 30);
  EXPECT_EQ(TakeLog(), Log{});
  Entity("p2", 5, 25);
  EXPECT_EQ(Order(true), "p2 b1 p1 b2");
  EXPECT_EQ(Order(false), "b1 p1 p2 b2");
  EXPECT_EQ(TakeLog(), (Log{"b2 x p2 entity moved from 3.40282e+38,3.40282e+38",
                            "b1 x p2 entity moved from 3.40282e+38,3.40282e+38",
                            "b2 z p2 entity moved from 3.40282e+38,3.40282e+38"}));
}

TEST_F(RangeListTest, OnlyEntityBoundPairsAreReportedAndAlwaysOnTheBound) {
  TestNode* e1 = Entity("e1", 0, 0);
  TestNode* b1 = Bound("b1", 10, 0);
  Entity("e2", 20, 0);
  Bound("b2", 30, 0);
  TakeLog();
  MoveTo(e1, 25, 0);  // passes b1 and e2
  EXPECT_EQ(TakeLog(), (Log{"b1 x e1 entity moved from 0,0"}));
  MoveTo(b1, 40, 0);  // passes e2, e1 and b2
  EXPECT_EQ(TakeLog(), (Log{"b1 x e2 bound moved from 10,0", "b1 x e1 bound moved from 10,0"}));
  EXPECT_EQ(Order(true), "e2 e1 b2 b1");
  MoveTo(b1, 3.4028235e38f, 0);  // to the tail: it comes to rest before it
  EXPECT_EQ(Order(true), "e2 e1 b2 b1");
  EXPECT_EQ(b1->GetNextX(), list.GetTail());
}

TEST_F(RangeListTest, EqualKeysPlaceUpperBoundEntityLowerBound) {
  // Each mover lands exactly on the key of a resting node; the tie order decides where it stops.
  struct Case {
    const char* mover;
    int moverRank;
    int restRank;
    float from;
    const char* order;
  };
  const Case cases[] = {
      {"entity up onto entity", RangeListNode::TIE_ENTITY, RangeListNode::TIE_ENTITY, 0, "m r"},
      {"entity down onto entity", RangeListNode::TIE_ENTITY, RangeListNode::TIE_ENTITY, 20, "r m"},
      {"entity up onto lower", RangeListNode::TIE_ENTITY, RangeListNode::TIE_LOWER, 0, "m r"},
      {"entity down onto lower", RangeListNode::TIE_ENTITY, RangeListNode::TIE_LOWER, 20, "m r"},
      {"entity up onto upper", RangeListNode::TIE_ENTITY, RangeListNode::TIE_UPPER, 0, "r m"},
      {"entity down onto upper", RangeListNode::TIE_ENTITY, RangeListNode::TIE_UPPER, 20, "r m"},
      {"upper up onto entity", RangeListNode::TIE_UPPER, RangeListNode::TIE_ENTITY, 0, "m r"},
      {"upper down onto entity", RangeListNode::TIE_UPPER, RangeListNode::TIE_ENTITY, 20, "m r"},
      {"lower up onto entity", RangeListNode::TIE_LOWER, RangeListNode::TIE_ENTITY, 0, "r m"},
      {"lower down onto entity", RangeListNode::TIE_LOWER, RangeListNode::TIE_ENTITY, 20, "r m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mover);
    auto typeOf = [](int rank) {
      return rank == RangeListNode::TIE_ENTITY ? RangeListNode::TYPE_ENTITY
                                               : RangeListNode::TYPE_TRIGGER;
    };
    TestNode* rest = Put("r", typeOf(c.restRank), c.restRank, 10, 0);
    TestNode* mover = Put("m", typeOf(c.moverRank), c.moverRank, c.from, 0);
    TakeLog();
    MoveTo(mover, 10, 0);
    EXPECT_EQ(Order(true), c.order);
    // An entity and a bound that end on one key are reported once for that axis.
    const bool mixed = typeOf(c.restRank) != typeOf(c.moverRank);
    EXPECT_EQ(TakeLog().size(), mixed ? 1u : 0u);
    rest->Remove();
    mover->Remove();
    nodes.clear();
  }
}

TEST_F(RangeListTest, AChangeWithinTheToleranceDoesNothingOnThatAxis) {
  Bound("b", 0.5f, 5);
  TestNode* e = Entity("e", 0.4999980f, 0);
  TakeLog();
  MoveTo(e, 0.4999985f, 20);  // x creeps by less than 1e-6, z passes the bound
  EXPECT_EQ(TakeLog(), (Log{"b z e entity moved from 0.499998,0"}));
  EXPECT_EQ(Order(true), "e b");
  EXPECT_EQ(Order(false), "b e");
}

TEST_F(RangeListTest, RemoveRelinksTheNeighboursAndKeepsTheNodesOwnLinks) {
  TestNode* a = Entity("a", 1, 1);
  TestNode* b = Entity("b", 2, 2);
  TestNode* c = Entity("c", 3, 3);
  b->Remove();
  EXPECT_EQ(a->GetNextX(), c);
  EXPECT_EQ(c->GetPrevZ(), a);
  EXPECT_EQ(b->GetPrevX(), a);
  EXPECT_EQ(b->GetNextZ(), c);
  nodes.erase(nodes.begin() + 1);
}

// A square that logs who enters and leaves it.
struct LoggingTrigger : Brask::RangeTrigger {
  LoggingTrigger(RangeListNode* central, float range, Log* sink)
      : RangeTrigger(central, range), log(sink) {}
  void OnEnter(RangeListNode* node) override {
    log->push_back("enter " + static_cast<TestNode*>(node)->name);
  }
  void OnLeave(RangeListNode* node) override {
    log->push_back("leave " + static_cast<TestNode*>(node)->name);
  }
  Log* log;
};

class RangeTriggerTest : public RangeListTest {
protected:
  // A trigger of range 10 around c at (0, 0); tests put entities around it.
  RangeTriggerTest() : centre(Entity("c", 0, 0)), trigger(centre, 10, &log) {}
  ~RangeTriggerTest() {
    if (inserted) trigger.Remove();
  }
  void Insert() {
    trigger.Insert();
    inserted = true;
  }
  void MoveCentre(float x, float z) {
    const float oldX = centre->x, oldZ = centre->z;
    centre->x = x;
    centre->z = z;
    trigger.Move(oldX, oldZ);
  }
  int CountX() {
    int n = 0;
    for (RangeListNode* p = list.GetHead()->GetNextX(); p != list.GetTail(); p = p->GetNextX()) ++n;
    return n;
  }
  TestNode* centre;
  LoggingTrigger trigger;
  bool inserted = false;
};

TEST_F(RangeTriggerTest, InsertReportsWhatIsStrictlyInsideAndRemoveWhatWasInside) {
  Entity("in", 5, -5);
  Entity("edge", 10, 0);
  Entity("out", 20, 0);
  Entity("half", 5, 30);
  Insert();
  EXPECT_EQ(trigger.GetRange(), 10.0f);
  EXPECT_EQ(trigger.GetOldRange(), 10.0f);
  EXPECT_EQ(CountX(), 7);
  // Once from an X pass and once from a Z pass.
  EXPECT_EQ(TakeLog(), (Log{"enter in", "enter in"}));
  EXPECT_TRUE(trigger.IsInside(5, 9.99f));
  EXPECT_FALSE(trigger.IsInside(10, 0));
  EXPECT_TRUE(trigger.IsInside(nodes[1].get()));
  trigger.Remove();
  inserted = false;
  EXPECT_EQ(TakeLog(), (Log{"leave in", "leave in"}));
  EXPECT_EQ(trigger.GetRange(), 0.0f);
  EXPECT_EQ(CountX(), 5);
}

TEST_F(RangeTriggerTest, EntityMovesAreDecidedFromCoordinates) {
  Insert();
  TestNode* e = Entity("e", 20, 5);
  TestNode* f = Entity("f", 20, 40);
  struct Step {
    TestNode* who;
    float x, z;
    Log expected;
  };
  const Step steps[] = {
      {e, 10, 5, {}},            // onto the edge: still outside
      {e, 9, 5, {"enter e"}},    // inside
      {e, 9, -9.5f, {}},         // stays inside
      {e, 9, -30, {"leave e"}},  // out over the lower z bound only
      {f, -20, 40, {}},          // passes both x bounds while outside on z
      {f, -5, 10, {}},           // onto the upper z edge
      {f, -5, 9.5f, {"enter f"}},
      {f, 300, -300, {"leave f"}},  // far away on both axes at once
      {f, -3, -3, {"enter f"}},     // and back in one jump
      {centre, 2, 2, {}},           // the centre itself never counts
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.who->name + " to " + std::to_string(step.x) + "," + std::to_string(step.z));
    if (step.who == centre) {
      MoveCentre(step.x, step.z);
    } else {
      MoveTo(step.who, step.x, step.z);
    }
    EXPECT_EQ(TakeSet(), step.expected);
  }
}

TEST_F(RangeTriggerTest, SetRangeReportsOnlyTheChange) {
  Entity("near", 5, 5);
  Entity("mid", 15, -15);
  Entity("far", 25, 0);
  Insert();
  EXPECT_EQ(TakeSet(), (Log{"enter near"}));
  trigger.SetRange(20);
  EXPECT_EQ(TakeSet(), (Log{"enter mid"}));
  trigger.SetRange(20);
  EXPECT_EQ(TakeSet(), Log{});
  trigger.SetRange(5);  // near ends on the edge
  EXPECT_EQ(TakeSet(), (Log{"leave mid", "leave near"}));
}

TEST_F(RangeTriggerTest, MovesOfAnyLengthLeaveExactlyTheNewSquare) {
  Entity("a", 5, 5);
  Entity("b", 12, 0);
  Entity("c2", 40, 40);
  Insert();
  EXPECT_EQ(TakeSet(), (Log{"enter a"}));
  MoveCentre(4, 0);  // shorter than the range
  EXPECT_EQ(TakeSet(), (Log{"enter b"}));
  MoveCentre(35, 38);  // three times the range on x
  EXPECT_EQ(TakeSet(), (Log{"enter c2", "leave a", "leave b"}));
  MoveCentre(-1000, 1000);
  EXPECT_EQ(TakeSet(), (Log{"leave c2"}));
  MoveCentre(6, 3);
  EXPECT_EQ(TakeSet(), (Log{"enter a", "enter b"}));
}

TEST_F(RangeTriggerTest, ComingToRestOnAnEdgeAndBackIsReportedBothWays) {
  // An entity inside moves exactly onto each edge (it leaves), then one unit back (it enters);
  // then the square's edge moves onto the entity and back.
  struct Case {
    const char* edge;
    float x, z;
  };
  const Case cases[] = {
      {"upper x", 10, 0}, {"lower x", -10, 0}, {"upper z", 0, 10}, {"lower z", 0, -10}};
  Insert();
  TestNode* e = Entity("e", 3, 3);
  EXPECT_EQ(TakeSet(), (Log{"enter e"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    const float dx = float((c.x > 0) - (c.x < 0));
    const float dz = float((c.z > 0) - (c.z < 0));
    MoveTo(e, c.x, c.z);
    EXPECT_EQ(TakeSet(), (Log{"leave e"}));
    MoveTo(e, c.x - dx, c.z - dz);
    EXPECT_EQ(TakeSet(), (Log{"enter e"}));
    MoveCentre(e->x + 10 * dx, e->z + 10 * dz);  // the opposite edge lands on e
    EXPECT_EQ(TakeSet(), (Log{"leave e"}));
    MoveCentre(e->x + 9 * dx, e->z + 9 * dz);
    EXPECT_EQ(TakeSet(), (Log{"enter e"}));
    MoveCentre(0, 0);
    MoveTo(e, 3, 3);
    TakeLog();
  }
}

}  // namespace
