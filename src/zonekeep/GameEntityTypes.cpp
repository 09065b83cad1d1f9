#include "GameEntityTypes.h"

#include "NPC.h"
#include "Player.h"

namespace Brask {

template <>
const char* SimpleEntityType<Player>::GetName() {
  return "Player";
}

template <>
const char* SimpleEntityType<NPC>::GetName() {
  return "NPC";
}

namespace {

// A type whose name is taken already is not stored, and stays ours to delete.
template <typename T>
void RegisterSimpleType(float value) {
  EntityType* type = new SimpleEntityType<T>(value);
  if (!RegisterEntityType(type)) delete type;
}

}  // namespace

void RegisterPlayerType() { RegisterSimpleType<Player>(200.0f); }

void RegisterNPCType() { RegisterSimpleType<NPC>(650.0f); }

}  // namespace Brask
