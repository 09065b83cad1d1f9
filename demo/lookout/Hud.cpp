/*
 * Turns the frame rate and the player's state into finished strings, one per display line, through
 * a small printf-style helper.
 */
#include "Hud.h"

#include "ClientEntity.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters and still ends in a null.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

std::vector<std::string> HudLines(float fps, const Entity* player, uint32_t entityCount) {
  std::vector<std::string> lines;
  lines.push_back(Format("FPS: %.2f", fps));
  if (!player) return lines;
  const BkVector3& p = player->GetPosition();
  const BkVector3& d = player->GetDirection();
  lines.push_back(Format("Position: %.2f, %.2f, %.2f", p.x, p.y, p.z));
  // A y of 1.5707963 radians prints as 90.00.
  lines.push_back(Format("Direction: %.2f, %.2f, %.2f", d.x, d.y / 3.1415927f * 180, d.z));
  lines.push_back(Format("AoI Entities: %u", entityCount));
  return lines;
}
