#pragma once

#include "Controller.h"
#include "Entity.h"

#include <memory>

namespace Brask {

// A character of the server's own: waits at its spawn point, chases a player that comes into
// its view, and walks home when the chase ends, whether it reached the player or lost it.
class NPC : public Entity {
public:
  NPC(EntityType* type, int id);
  ~NPC() override;

  void OnMoveFinished(Controller* controller) override;
  void OnMoveStopped(Controller* controller) override;
  void OnEnterView(Entity* other) override;
  void OnEnterWorld() override;
  void OnLeaveWorld() override;

  const BkVector3& GetHome() const { return m_home; }
  bool IsReturning() const { return m_returning; }
  MoveToPointController* GetWalkHome() const { return m_walkHome.get(); }
  MoveToEntityController* GetChase() const { return m_chase.get(); }

private:
  std::unique_ptr<MoveToPointController> m_walkHome;
  std::unique_ptr<MoveToEntityController> m_chase;
  BkVector3 m_home;
  bool m_returning;
};

}  // namespace Brask
