#pragma once

#include "Entity.h"

namespace Brask {

class NPC;
class Player;

// The entity type of a game class T, registered under T's name.
template <typename T>
class SimpleEntityType : public EntityType {
public:
  explicit SimpleEntityType(float value) : EntityType(value, value, value, value) {}

  Entity* Create(int id) override { return new T(this, id); }
  const char* GetName() override;
};

template <>
const char* SimpleEntityType<Player>::GetName();
template <>
const char* SimpleEntityType<NPC>::GetName();

// Register the types "Player" and "NPC"; the registry owns them. A name registered already keeps
// its first type.
void RegisterPlayerType();
void RegisterNPCType();

}  // namespace Brask
