/*
 * Creates NPCs at random points, using rand() for the coordinates.
 */
#include "NpcSpawn.h"

#include "BkVector3.h"
#include "Entity.h"
#include "Region.h"

#include <cstdlib>

namespace Brask {

// n must be above zero. With n = 1000, draws of 2042 and 337 give 42 + 0.37 = 42.37.
float RandomFloat(int n) {
  const int whole = std::rand() % n;
  const int hundredths = std::rand() % 100;
  return static_cast<float>(whole + hundredths / 100.0);
}

Entity* SpawnNpc(float viewRadius) {
  Entity* npc = Region::Instance()->CreateEntity("NPC");
  if (!npc) {
    return nullptr;
  }
  // Separate statements fix the draw order, which C++ leaves open for function arguments.
  const float z = RandomFloat(1000);
  const float y = RandomFloat(200);
  const float x = RandomFloat(1000);
  npc->EnterWorld(BkVector3(x, y, z), BkVector3(), viewRadius);
  return npc;
}

}  // namespace Brask
