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
      m_walkHome(new MoveToPointController),
      m_chase(new MoveToEntityController),
      m_returning(false) {
  SetSpeed(kNpcSpeed);
}

NPC::~NPC() {
  delete m_walkHome;
  delete m_chase;
}

void NPC::OnEnterWorld() {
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

void NPC::OnMoveFinished(Controller* controller) {
  if (!m_returning && controller == m_chase) {
    m_returning = true;
    m_walkHome->MoveTo(m_home, GetSpeed(), true);
    m_walkHome->Start();
  } else if (m_returning && controller == m_walkHome) {
    m_returning = false;
  }
}

void NPC::OnMoveStopped(Controller* controller) {
  LogLine(BkLoggerManager::GetRootLogger(), BK_LOG_DEBUG, GetId(), " move faild");
  OnMoveFinished(controller);
}

}  // namespace Brask
