/*
 * Sorts the server's messages into kinds and adds up the counters of threads and seconds.
 */
#include "LoadStats.h"

#include "GameProtocol.h"

FrameKind FrameKindOf(unsigned short opcode) {
  switch (opcode) {
    case Brask::MSG_MOVE: return FRAME_MOVED;
    case Brask::MSG_ENTER_VIEW: return FRAME_ENTERED;
    case Brask::MSG_LEAVE_VIEW: return FRAME_LEFT;
    case Brask::MSG_PLAYER_CREATED: return FRAME_CREATED;
    default: return FRAME_OTHER;
  }
}

const char* FrameKindName(FrameKind kind) {
  // Indexed by FrameKind, so the order must follow the enum's; FRAME_KINDS itself has no name.
  static const char* const names[FRAME_KINDS] = {"moved", "entered", "left", "created", "other"};
  return names[kind];
}

// The head counts are summed too, which gives a true count only across threads of the same second.
void LoadStats::Add(const LoadStats& other) {
  moves += other.moves;
  for (int k = 0; k < FRAME_KINDS; ++k) frames[k] += other.frames[k];
  bytesIn += other.bytesIn;
  bytesOut += other.bytesOut;
  lost += other.lost;
  connected += other.connected;
  players += other.players;
  ready += other.ready;
  echo.Merge(other.echo);
}

std::uint64_t LoadStats::FramesIn() const {
  std::uint64_t total = 0;
  for (std::uint64_t n : frames) total += n;
  return total;
}
