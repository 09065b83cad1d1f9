#pragma once

#include "LatencyHistogram.h"

#include <cstdint>

// The server reports a client counts, by opcode.
enum FrameKind { FRAME_MOVED, FRAME_ENTERED, FRAME_LEFT, FRAME_CREATED, FRAME_OTHER, FRAME_KINDS };

FrameKind FrameKindOf(unsigned short opcode);
const char* FrameKindName(FrameKind kind);

// What a set of clients did during one interval. Counters add up over intervals and threads;
// `connected`, `players` and `ready` are head counts at the interval's end, which add up over
// threads.
struct LoadStats {
  std::uint64_t moves = 0;  // move requests sent
  std::uint64_t frames[FRAME_KINDS] = {};
  std::uint64_t bytesIn = 0;   // frames received, headers included
  std::uint64_t bytesOut = 0;  // frames sent, headers included
  std::uint64_t lost = 0;      // clients whose connection ended under them
  unsigned connected = 0;
  unsigned players = 0;   // connected clients that have their player
  unsigned ready = 0;     // players the server has reported moving
  LatencyHistogram echo;  // own moved reports, request to report

  void Add(const LoadStats& other);
  std::uint64_t FramesIn() const;
};
