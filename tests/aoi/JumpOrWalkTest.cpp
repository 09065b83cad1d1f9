// A far move and an entry jump over the range list instead of walking it (a departure does
// neither); both must leave the same world behind. The same scenarios are played walking everything
// and jumping everything they can, and after every step the reports made (in their order), every
// entity's observers (in their order) and both lists (node by node) must agree.
#include "RangeList.h"
#include "RangeTrigger.h"
#include "Scenario.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace aoitest {
namespace {

using Brask::RangeList;
using Brask::RangeListNode;

std::string Label(RangeListNode* n) {
  if (Brask::ViewPoint* vp = Brask::ToViewPoint(n))
    return "e" + std::to_string(vp->GetEntity()->GetId());
  const bool upper = static_cast<Brask::RangeTriggerNode*>(n)->IsUpper();
  RangeListNode* centre = n->GetGroup()->GetCentral();
  return (upper ? "u" : "l") + std::to_string(Brask::ToViewPoint(centre)->GetEntity()->GetId());
}

class JumpOrWalkTest : public ScenarioTest, public ::testing::WithParamInterface<ScenarioParam> {
protected:
  void TearDown() override {
    ScenarioTest::TearDown();
    RangeList::Instance()->SetJumpDistance(RangeList::kDefaultJumpDistance);
  }

  void AfterStep(const char* what) override {
    std::ostringstream out;
    out << what << ":";
    std::vector<Event> events = TakeLog();
    SortWhatALeaverSaw(&events);
    for (const Event& e : events) out << " " << e;
    out << " | observers";
    for (auto& e : m_entities) {
      out << " " << e.first << "<";
      for (Brask::ViewPoint* vp : e.second->GetViewPoint()->GetObservers()) {
        out << vp->GetEntity()->GetId() << ",";
      }
    }
    RangeList* list = RangeList::Instance();
    out << " | x";
    for (RangeListNode* n = list->GetHead()->GetNextX(); n != list->GetTail(); n = n->GetNextX()) {
      out << " " << Label(n);
    }
    out << " | z";
    for (RangeListNode* n = list->GetHead()->GetNextZ(); n != list->GetTail(); n = n->GetNextZ()) {
      out << " " << Label(n);
    }
    m_record->push_back(out.str());
  }

  // A departure neither walks nor jumps: the leaver is told of what it saw in the order of the
  // list's cells, which the two runs fill in different orders.
  static void SortWhatALeaverSaw(std::vector<Event>* events) {
    if (events->empty() || events->front().kind != Event::LEAVE_WORLD) return;
    const int leaver = events->front().self;
    auto end = std::find_if(events->begin() + 1, events->end(), [leaver](const Event& e) {
      return e.kind != Event::LEAVE_VIEW || e.self != leaver;
    });
    std::sort(events->begin() + 1, end,
              [](const Event& a, const Event& b) { return a.other < b.other; });
  }

  // The scenario at one jump distance, and everybody leaving afterwards.
  std::vector<std::string> PlayWith(double jumpDistance) {
    std::vector<std::string> record;
    m_record = &record;
    RangeList::Instance()->SetJumpDistance(jumpDistance);
    Play(GetParam());
    while (!m_entities.empty()) {
      Despawn(m_entities.begin()->first);
      AfterStep("leave at the end");
    }
    return record;
  }

  std::vector<std::string>* m_record = nullptr;
};

TEST_P(JumpOrWalkTest, LeaveTheSameReportsObserversAndListsAtEveryStep) {
  const std::vector<std::string> walked = PlayWith(std::numeric_limits<double>::infinity());
  const std::vector<std::string> jumped = PlayWith(0.0);
  ASSERT_EQ(walked.size(), jumped.size());
  for (std::size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], jumped[i]) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(Even, JumpOrWalkTest,
                         ::testing::Values(ScenarioParam{1, 0.0f, Mix::EVERYTHING},
                                           ScenarioParam{93, -1.0e9f, Mix::EVERYTHING}));
INSTANTIATE_TEST_SUITE_P(Uneven, JumpOrWalkTest, ::testing::ValuesIn(kUnevenScenarios));

}  // namespace
}  // namespace aoitest
