#pragma once

#include <vector>

// A seeded, replayable sequence of world operations.
struct TraceOp {
  enum Kind { ENTER, LEAVE, MOVE };
  Kind kind;
  int id;
  float x, z;
};

struct Workload {
  const char* name;
  int entities;
  float size;  // the region is size x size
  float radius;
  float step;            // distance walked per tick
  double teleportShare;  // share of entities that jump to a random place each tick
  int churnPerTick;      // entities that leave, and new ones that enter, each tick
  int ticks;
  // Instead of the above: this many enter the centre of the region in one tick, and all of them
  // leave again in the next.
  int crowd = 0;
};

struct TraceTick {
  std::vector<TraceOp> leaves;
  std::vector<TraceOp> enters;
  std::vector<TraceOp> moves;
};

struct Trace {
  std::vector<TraceOp> setup;  // enters, ascending x
  std::vector<TraceTick> ticks;
  int maxId = 0;
};

Trace MakeTrace(const Workload& workload, unsigned seed);
