#pragma once

#include "Entity.h"

namespace Brask {

class MoveToEntityController;
class MoveToPointController;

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
  MoveToPointController* GetWalkHome() const { return m_walkHome; }
  MoveToEntityController* GetChase() const { return m_chase; }

private:
  MoveToPointController* m_walkHome;
  MoveToEntityController* m_chase;
  BkVector3 m_home;
  bool m_returning;
};

}  // namespace Brask
