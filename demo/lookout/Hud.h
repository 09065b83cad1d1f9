// The lines of the text display: the frame rate and, once the own player exists, its position,
// its direction (yaw in degrees) and the number of entities in view, the player counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Entity;

const int kHudLeft = 4;
const int kHudTop = 2;
const int kHudLineHeight = 13;

std::vector<std::string> HudLines(float fps, const Entity* player, uint32_t entityCount);
