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

void RegisterPlayerType() { RegisterEntityType(new SimpleEntityType<Player>(200.0f)); }

void RegisterNPCType() { RegisterEntityType(new SimpleEntityType<NPC>(650.0f)); }

}  // namespace Brask
