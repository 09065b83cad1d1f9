// The range list against a uniform grid with the same semantics, both replaying the same seeded
// trace in one run: ns per move, per enter or leave, per tick, the ratio range list / grid, and a
// check that both reported the same numbers of enters, leaves and moves.
//
//   aoi_bench           the four workloads at full size
//   aoi_bench --smoke   the same workloads scaled down, as a quick correctness run
#include "AoiTrace.h"
#include "GridAoi.h"
#include "RangeListAoi.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  AoiCounts counts;
  double moveNs = 0;   // per move
  double churnNs = 0;  // per enter or leave
  double tickNs = 0;   // per tick: churn, moves and the update pass
};

double Ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

void Apply(AoiModel* model, const TraceOp& op, float radius) {
  switch (op.kind) {
    case TraceOp::ENTER:
      model->Enter(op.id, op.x, op.z, radius);
      break;
    case TraceOp::LEAVE:
      model->Leave(op.id);
      break;
    case TraceOp::MOVE:
      model->Move(op.id, op.x, op.z);
      break;
  }
}

// Sums of one model's timings over a trace.
struct Timing {
  Clock::duration moves{}, churn{}, total{};
  std::size_t moveCount = 0, churnCount = 0;

  void RunTick(AoiModel* model, const TraceTick& tick, float radius) {
    const Clock::time_point start = Clock::now();
    for (const TraceOp& op : tick.churn) Apply(model, op, radius);
    const Clock::time_point churned = Clock::now();
    for (const TraceOp& op : tick.moves) Apply(model, op, radius);
    const Clock::time_point moved = Clock::now();
    model->Tick();
    const Clock::time_point end = Clock::now();
    churn += churned - start;
    moves += moved - churned;
    total += end - start;
    churnCount += tick.churn.size();
    moveCount += tick.moves.size();
  }

  Result Finish(const AoiModel& model, std::size_t ticks) const {
    Result r;
    r.counts = model.Counts();
    r.moveNs = moveCount ? Ns(moves) / moveCount : 0;
    r.churnNs = churnCount ? Ns(churn) / churnCount : 0;
    r.tickNs = Ns(total) / ticks;
    return r;
  }
};

// Both models replay each tick in turn, so a change in the machine's load falls on both alike.
void Run(AoiModel* a, AoiModel* b, const Workload& w, const Trace& trace, Result* ra, Result* rb) {
  for (const TraceOp& op : trace.setup) {
    Apply(a, op, w.radius);
    Apply(b, op, w.radius);
  }
  Timing ta, tb;
  for (const TraceTick& tick : trace.ticks) {
    ta.RunTick(a, tick, w.radius);
    tb.RunTick(b, tick, w.radius);
  }
  *ra = ta.Finish(*a, trace.ticks.size());
  *rb = tb.Finish(*b, trace.ticks.size());
}

void Print(const char* workload, const char* impl, const Result& r) {
  std::printf("%-37s %-10s %12.0f %12.0f %14.0f %10llu %10llu %12llu\n", workload, impl, r.moveNs,
              r.churnNs, r.tickNs, static_cast<unsigned long long>(r.counts.enters),
              static_cast<unsigned long long>(r.counts.leaves),
              static_cast<unsigned long long>(r.counts.moved));
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  // name, entities, size, radius, step, teleport share, churn per tick, ticks
  Workload workloads[] = {
      {"1: 1000 walking, 1000^2, r 800", 1000, 1000, 800, 2, 0.0, 0, 50},
      {"2: 10000 walking, 20000^2, r 800", 10000, 20000, 800, 2, 0.0, 0, 30},
      {"3: 5000, 5% teleports, 20000^2", 5000, 20000, 800, 2, 0.05, 0, 20},
      {"4: 5000, 1000 enter+leave/s, 20000^2", 5000, 20000, 800, 2, 0.0, 100, 20},
  };
  if (smoke) {
    for (Workload& w : workloads) {
      w.entities /= 20;
      w.size /= 4;
      w.churnPerTick /= 20;
      w.ticks = 5;
    }
  }
  std::printf("%-37s %-10s %12s %12s %14s %10s %10s %12s\n", "workload", "aoi", "ns/move",
              "ns/churn", "ns/tick", "enters", "leaves", "moved");
  bool same = true;
  unsigned seed = 20261231;
  for (const Workload& w : workloads) {
    const Trace trace = MakeTrace(w, seed++);
    Result list, grid;
    {
      RangeListAoi listModel(trace.maxId);
      // Cells of half the radius: a square of the view covers five cells on a side.
      GridAoi gridModel(w.size, w.radius / 2, trace.maxId);
      Run(&listModel, &gridModel, w, trace, &list, &grid);
    }
    Print(w.name, "range list", list);
    Print(w.name, "grid", grid);
    std::printf("%-37s %-10s %12.2f %12.2f %14.2f %s\n", w.name, "ratio", list.moveNs / grid.moveNs,
                grid.churnNs > 0 ? list.churnNs / grid.churnNs : 0.0, list.tickNs / grid.tickNs,
                list.counts == grid.counts ? "same events" : "EVENTS DIFFER");
    same = same && list.counts == grid.counts;
  }
  return same ? 0 : 1;
}
