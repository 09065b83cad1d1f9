#pragma once

namespace Brask {

class Entity;

// A float with a whole part below n and two decimals, drawn from rand(): whole part first,
// then the hundredths.
float RandomFloat(int n);

// Creates one NPC and puts it into the world at a random position, x and z below 1000 and y
// below 200, with its z drawn first, then y, then x. Null when no NPC could be created.
Entity* SpawnNpc(float viewRadius);

}  // namespace Brask
