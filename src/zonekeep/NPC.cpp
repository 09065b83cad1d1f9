/*
 * Switches an NPC between waiting, chasing and walking home. Entering a player's view range starts
 * the chase controller, and the end of the chase, reported through the controller callbacks,
 * starts the walk home. m_returning records which of the two controllers is expected to report
 * next.
 */
#include "NPC.h"

#include "BkLoggerManager.h"
#include "Controller.h"
#include "GameLog.h"

#include <cstring>

namespace Brask {

namespace {

const float kNpcSpeed = 20.0f;

}  // namespace

NPC::NPC(EntityType* type, int id)
    : Entity(type, id),
      m_walkHome(std::make_unique<MoveToPointController>()),
      m_chase(std::make_unique<MoveToEntityController>()),
      m_returning(false) {
  SetSpeed(kNpcSpeed);
}

NPC::~NPC() = default;

void NPC::OnEnterWorld() {
  // The position at entry becomes home, so it must be set before EnterWorld calls this.
  m_home = GetPosition();
  m_chase->Attach(this);
  m_walkHome->Attach(this);
}

void NPC::OnLeaveWorld() { m_walkHome->Stop(); }

void NPC::OnEnterView(Entity* other) {
  if (m_walkHome->IsRunning() || m_chase->IsRunning()) {
    return;
  }
  if (std::strcmp(other->GetType()->GetName(), "Player") != 0) {
    return;
  }
  m_chase->MoveTo(other->GetId(), GetSpeed(), true);
  m_chase->Start();
}

// The end of the chase sets m_returning and starts the walk; the end of the walk clears it. A
// report from the controller that is not expected in the current phase is ignored.
void NPC::OnMoveFinished(Controller* controller) {
  if (!m_returning && controller == m_chase.get()) {
    m_returning = true;
    m_walkHome->MoveTo(m_home, GetSpeed(), true);
    m_walkHome->Start();
  } else if (m_returning && controller == m_walkHome.get()) {
    m_returning = false;
  }
}

void NPC::OnMoveStopped(Controller* controller) {
  LogLine(BkLoggerManager::GetRootLogger(), BK_LOG_DEBUG, GetId(), " move faild");
  // A stopped move counts as a finished one, so losing the player also sends the NPC home.
  OnMoveFinished(controller);
}

}  // namespace Brask
