#pragma once

#include "BkEvent.h"
#include "BkVector3.h"
#include "Updatable.h"

#include <sys/time.h>

#include <memory>

namespace Brask {

class Entity;

// Drives its owner entity without a client and reports back through the owner's controller
// events. Destroying a controller does not stop it, so the owner is not told.
class Controller {
public:
  enum Kind { MOVE_TO_POINT = 0, MOVE_TO_ENTITY = 1, TIMER = 2 };

  explicit Controller(int kind) : m_owner(nullptr), m_kind(kind) {}
  virtual ~Controller() = default;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  virtual void Stop() {}
  virtual void Start() {}
  virtual bool IsRunning() const { return false; }

  // Stops the controller, then hands it to `owner`.
  void Attach(Entity* owner);
  Entity* GetOwner() const { return m_owner; }
  int GetKind() const { return m_kind; }

protected:
  Entity* m_owner;
  int m_kind;
};

// Steps its owner towards a target once per world tick while it is linked in the update
// manager. Arrival clears the running flag but leaves the controller linked; only Stop of a
// running controller unlinks it. Destroying a controller that is still linked unlinks it
// without telling its owner (the Updatable part does so), so an NPC deleted mid-chase leaves
// no dangling entry behind.
class MoveController : public Controller, public Updatable {
public:
  explicit MoveController(int kind);

  void Stop() override;
  void Start() override;
  bool IsRunning() const override { return m_running; }
  void OnRemoved() override {}

  float GetStep() const { return m_step; }

protected:
  // The step is the speed divided by the world's tick rate.
  void Prepare(float speed, bool faceTarget);
  void MoveTowards(const BkVector3& target);

  bool m_running;
  float m_step;
  bool m_faceTarget;
};

// Walks its owner to a fixed point; turns it towards the point once, at the start.
class MoveToPointController : public MoveController {
public:
  MoveToPointController() : MoveController(MOVE_TO_POINT) {}

  // Stops the controller and sets the next walk; Start begins it.
  void MoveTo(const BkVector3& target, float speed, bool faceTarget);
  void Start() override;
  void Update() override;

  const BkVector3& GetTarget() const { return m_target; }

private:
  BkVector3 m_target;
};

// Chases another entity of the world by id, facing it at every step; stops once the entity is
// gone from the world.
class MoveToEntityController : public MoveController {
public:
  MoveToEntityController() : MoveController(MOVE_TO_ENTITY), m_targetId(0) {}

  // Stops the controller and sets the next chase; Start begins it.
  void MoveTo(int targetId, float speed, bool faceTarget);
  void Stop() override;
  void Update() override;

  int GetTargetId() const { return m_targetId; }

private:
  int m_targetId;
};

// Calls its owner back through OnTimer after an interval, once or repeatedly, on the world's
// reactor.
class TimerController : public Controller {
public:
  TimerController();
  ~TimerController() override;

  void SetInterval(const timeval& interval, bool repeat);
  void Stop() override;
  void Start() override;
  void OnTimer();

private:
  bool HasInterval() const { return m_interval.tv_sec != 0 || m_interval.tv_usec != 0; }

  timeval m_interval;
  bool m_repeat;
  std::unique_ptr<BkEvent> m_timer;  // none while the world has no reactor
};

// The direction (pitch, yaw, roll) in radians that faces `to` from `from`: yaw 0 faces +z and
// grows towards +x, a target above gives a negative pitch, roll stays 0.
BkVector3 LookAt(const BkVector3& from, const BkVector3& to);

}  // namespace Brask
