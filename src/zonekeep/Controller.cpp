/*
 * Moves an entity step by step towards a fixed point or another entity, and reports timer events
 * to it. For a move, MoveTo stores the target and the step length, Start registers the controller
 * with the UpdateManager, and each Update goes one step further through MoveTowards. The owner
 * hears OnMoveFinished on arrival and OnMoveStopped when a running move is cut short.
 */
#include "Controller.h"

#include "BkIOReactor.h"
#include "BkLoggerManager.h"
#include "Entity.h"
#include "GameLog.h"
#include "Region.h"
#include "UpdateManager.h"

#include <cmath>

namespace Brask {

void Controller::Attach(Entity* owner) {
  // Stopping comes before the change of owner, so the old owner is the one told about an
  // interrupted move.
  Stop();
  m_owner = owner;
}

MoveController::MoveController(int kind)
    : Controller(kind), m_running(false), m_step(0.0f), m_faceTarget(false) {}

void MoveController::Start() {
  Stop();
  UpdateManager::Instance()->Add(this);
  m_running = true;
}

void MoveController::Stop() {
  if (m_running) {
    UpdateManager::Instance()->Remove(this);
    // The owner is told while the controller still reports itself running.
    if (m_owner) {
      m_owner->OnMoveStopped(this);
    }
  }
  m_running = false;
}

void MoveController::Prepare(float speed, bool faceTarget) {
  // Speed is per second and the step per tick: speed 5 at 10 ticks a second gives 0.5.
  m_step = speed / static_cast<float>(Region::Instance()->GetTickRate());
  m_faceTarget = faceTarget;
}

void MoveController::MoveTowards(const BkVector3& target) {
  const BkVector3& position = m_owner->GetPosition();
  BkVector3 delta = target - position;
  // Squared lengths avoid a square root. With a step of 0.5, a target 0.4 away is reached exactly,
  // without overshooting; one exactly 0.5 away takes a full step and finishes on the next update.
  if (delta.LengthSquared() < m_step * m_step) {
    m_owner->SetPosition(target);
    // Cleared before the callback, so a Stop made from OnMoveFinished does not report
    // OnMoveStopped as well.
    m_running = false;
    m_owner->OnMoveFinished(this);
    return;
  }
  delta.Normalize();
  m_owner->SetPosition(position + delta * m_step);
}

void MoveToPointController::MoveTo(const BkVector3& target, float speed, bool faceTarget) {
  Stop();
  m_target = target;
  Prepare(speed, faceTarget);
}

void MoveToPointController::Start() {
  MoveController::Start();
  if (m_faceTarget && m_owner) {
    // The target is fixed, but the direction is set only here and not on every update.
    m_owner->SetDirection(LookAt(m_owner->GetPosition(), m_target));
  }
}

void MoveToPointController::Update() {
  if (m_owner && m_running) {
    MoveTowards(m_target);
  } else {
    Stop();
  }
}

void MoveToEntityController::MoveTo(int targetId, float speed, bool faceTarget) {
  Stop();
  m_targetId = targetId;
  Prepare(speed, faceTarget);
  LogLine(BkLoggerManager::GetRootLogger(), BK_LOG_DEBUG, "MoveTo ", targetId);
}

void MoveToEntityController::Stop() {
  // The id is cleared only for a running move. MoveTo stops first and sets the id afterwards, so
  // the Stop inside Start does not lose the new target.
  if (m_running) {
    m_targetId = 0;
  }
  MoveController::Stop();
}

void MoveToEntityController::Update() {
  Entity* target = nullptr;
  if (m_owner && m_running && m_targetId != 0) {
    // Looked up by id on every update, so the move follows a target that moves and stops once it
    // is no longer found.
    target = Region::Instance()->FindEntity(m_targetId);
  }
  if (!target) {
    Stop();
    return;
  }
  const BkVector3 goal = target->GetPosition();
  if (m_faceTarget) {
    m_owner->SetDirection(LookAt(m_owner->GetPosition(), goal));
  }
  MoveTowards(goal);
}

TimerController::TimerController() : Controller(TIMER), m_interval{0, 0}, m_repeat(false) {
  BkIOReactor* reactor = Region::Instance()->GetReactor();
  // Without a reactor there is no timer, and Start and Stop do nothing.
  if (reactor) {
    m_timer = std::make_unique<BkEvent>(reactor, reactor->NewTimer(nullptr, nullptr));
    m_timer->SetEvent<&TimerController::OnTimer>(-1, 0, this);
  }
}

TimerController::~TimerController() = default;

void TimerController::SetInterval(const timeval& interval, bool repeat) {
  m_interval = interval;
  m_repeat = repeat;
}

void TimerController::Start() {
  if (m_timer && HasInterval()) {
    Region::Instance()->GetReactor()->AddTimer(m_timer->Get(), &m_interval);
  }
}

void TimerController::Stop() {
  if (m_timer && HasInterval()) {
    Region::Instance()->GetReactor()->DelTimer(m_timer->Get());
  }
}

void TimerController::OnTimer() {
  if (m_owner) {
    m_owner->OnTimer(this);
  }
  // Read after the owner's callback, so a SetInterval made there already decides whether and when
  // the timer fires again.
  if (m_repeat) {
    Start();
  }
}

BkVector3 LookAt(const BkVector3& from, const BkVector3& to) {
  const BkVector3 d = to - from;
  BkVector3 result;
  // The angles are in radians: yaw is 0 along +z and a quarter turn along +x. Pitch is negative
  // for a higher target, so a difference of (0, 1, 1) gives x of about -0.785.
  result.y = std::atan2(d.x, d.z);
  if (d.y > 1e-6f || d.y < -1e-6f) {
    result.x = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
  }
  return result;
}

}  // namespace Brask
