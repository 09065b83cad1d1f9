// The range list against a uniform grid with the same semantics, both replaying the same seeded
// trace in one run: ns per move, per enter, per leave and per tick, the ratio range list / grid,
// and a check that both reported the same numbers of enters, leaves and moves.
//
//   aoi_bench [--smoke] [N...]   the workloads N (1-based; all without any), --smoke scaled down
//                                as a quick correctness run
#include "AoiTrace.h"
#include "GridAoi.h"
#include "RangeListAoi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  AoiCounts counts;
  double moveNs = 0;   // per move
  double enterNs = 0;  // per enter
  double leaveNs = 0;  // per leave
  double tickNs = 0;   // per tick: leaves, enters, moves and the update pass
};

double Ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

void Apply(AoiModel* model, const TraceOp& op, float radius) {
  switch (op.kind) {
    case TraceOp::ENTER: model->Enter(op.id, op.x, op.z, radius); break;
    case TraceOp::LEAVE: model->Leave(op.id); break;
    case TraceOp::MOVE: model->Move(op.id, op.x, op.z); break;
  }
}

// Time and count of one kind of operation.
struct Sum {
  Clock::duration time{};
  std::size_t count = 0;
  Clock::time_point Run(AoiModel* model, const std::vector<TraceOp>& ops, float radius,
                        Clock::time_point start) {
    for (const TraceOp& op : ops) Apply(model, op, radius);
    const Clock::time_point end = Clock::now();
    time += end - start;
    count += ops.size();
    return end;
  }
  double PerOp() const { return count ? Ns(time) / static_cast<double>(count) : 0; }
};

// Sums of one model's timings over a trace.
struct Timing {
  Sum leaves, enters, moves;
  Clock::duration total{};

  void RunTick(AoiModel* model, const TraceTick& tick, float radius) {
    const Clock::time_point start = Clock::now();
    Clock::time_point t = leaves.Run(model, tick.leaves, radius, start);
    t = enters.Run(model, tick.enters, radius, t);
    moves.Run(model, tick.moves, radius, t);
    model->Tick();
    total += Clock::now() - start;
  }

  Result Finish(const AoiModel& model, std::size_t ticks) const {
    Result r;
    r.counts = model.Counts();
    r.moveNs = moves.PerOp();
    r.enterNs = enters.PerOp();
    r.leaveNs = leaves.PerOp();
    r.tickNs = Ns(total) / static_cast<double>(ticks);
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
  std::printf("%-37s %-10s %10.0f %10.0f %10.0f %12.0f %10llu %10llu %11llu\n", workload, impl,
              r.moveNs, r.enterNs, r.leaveNs, r.tickNs,
              static_cast<unsigned long long>(r.counts.enters),
              static_cast<unsigned long long>(r.counts.leaves),
              static_cast<unsigned long long>(r.counts.moved));
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::set<int> only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else {
      only.insert(std::atoi(argv[i]));
    }
  }
  // name, entities, size, radius, step, teleport share, churn per tick, ticks, crowd
  Workload workloads[] = {
      {"1: 1000 walking, 1000^2, r 800", 1000, 1000, 800, 2, 0.0, 0, 50},
      {"2: 10000 walking, 20000^2, r 800", 10000, 20000, 800, 2, 0.0, 0, 30},
      {"3: 5000, 5% teleports, 20000^2", 5000, 20000, 800, 2, 0.05, 0, 20},
      {"4: 5000, 1000 enter+leave/s, 20000^2", 5000, 20000, 800, 2, 0.0, 100, 20},
      {"5: crowd of 1500 enters, then leaves", 0, 20000, 800, 0, 0.0, 0, 2, 1500},
  };
  if (smoke) {
    for (Workload& w : workloads) {
      w.entities /= 20;
      w.size /= 4;
      w.churnPerTick /= 20;
      w.ticks = w.crowd > 0 ? 2 : 5;
      w.crowd /= 20;
    }
  }
  std::printf("%-37s %-10s %10s %10s %10s %12s %10s %10s %11s\n", "workload", "aoi", "ns/move",
              "ns/enter", "ns/leave", "ns/tick", "enters", "leaves", "moved");
  bool same = true;
  unsigned seed = 20261231;
  int number = 0;
  for (const Workload& w : workloads) {
    ++number;
    const unsigned traceSeed = seed++;
    if (!only.empty() && !only.count(number)) continue;
    const Trace trace = MakeTrace(w, traceSeed);
    Result list, grid;
    {
      RangeListAoi listModel(trace.maxId);
      // Fine cells of 128 and coarse ones of 512: the fastest powers of two for a radius of 800.
      GridAoi gridModel(w.size, 128, trace.maxId);
      Run(&listModel, &gridModel, w, trace, &list, &grid);
    }
    Print(w.name, "range list", list);
    Print(w.name, "grid", grid);
    std::printf("%-37s %-10s %10.2f %10.2f %10.2f %12.2f %s\n", w.name, "ratio",
                Ratio(list.moveNs, grid.moveNs), Ratio(list.enterNs, grid.enterNs),
                Ratio(list.leaveNs, grid.leaveNs), Ratio(list.tickNs, grid.tickNs),
                list.counts == grid.counts ? "same events" : "EVENTS DIFFER");
    same = same && list.counts == grid.counts;
  }
  return same ? 0 : 1;
}
