/*
 * Generates the whole operation sequence up front, so several models can replay identical input. A
 * crowd workload takes a short path with fixed positions and no random draws. Otherwise one
 * generator drives spawning, churn and walking, while the walker list carries positions and
 * headings from tick to tick; adding or reordering a draw changes everything after it.
 */
#include "AoiTrace.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

struct Walker {
  int id;
  float x, z;
  float heading;
};

// Reflects a coordinate back into [0, size].
float Reflect(float v, float size, float* dir) {
  // Folds only once, so the overshoot must not exceed size: with size 1000, 1001.5 becomes 998.5
  // and the direction component changes sign.
  if (v < 0) {
    *dir = -*dir;
    return -v;
  }
  if (v > size) {
    *dir = -*dir;
    return 2 * size - v;
  }
  return v;
}

Trace MakeCrowd(const Workload& w) {
  Trace trace;
  TraceTick enter, leave;
  for (int id = 1; id <= w.crowd; ++id) {
    enter.enters.push_back({TraceOp::ENTER, id, w.size / 2, w.size / 2});
    leave.leaves.push_back({TraceOp::LEAVE, id, 0, 0});
  }
  trace.ticks.push_back(std::move(enter));
  trace.ticks.push_back(std::move(leave));
  trace.maxId = w.crowd;
  return trace;
}

}  // namespace

Trace MakeTrace(const Workload& w, unsigned seed) {
  if (w.crowd > 0) return MakeCrowd(w);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> coord(0.0f, w.size);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  Trace trace;
  std::vector<Walker> walkers;
  // Ids count up from 1 and are not reused after a leave, so maxId ends as the highest id in the
  // trace.
  auto spawn = [&] {
    walkers.push_back({++trace.maxId, coord(rng), coord(rng), angle(rng)});
    return TraceOp{TraceOp::ENTER, walkers.back().id, walkers.back().x, walkers.back().z};
  };
  for (int i = 0; i < w.entities; ++i) trace.setup.push_back(spawn());
  std::sort(trace.setup.begin(), trace.setup.end(),
            [](const TraceOp& a, const TraceOp& b) { return a.x < b.x; });
  for (int t = 0; t < w.ticks; ++t) {
    TraceTick tick;
    // Victims are drawn before the newcomers spawn, so nobody leaves in the tick it entered;
    // newcomers do get a move in that tick.
    for (int c = 0; c < w.churnPerTick && !walkers.empty(); ++c) {
      const std::size_t victim =
          std::uniform_int_distribution<std::size_t>(0, walkers.size() - 1)(rng);
      tick.leaves.push_back({TraceOp::LEAVE, walkers[victim].id, 0, 0});
      walkers[victim] = walkers.back();
      walkers.pop_back();
    }
    for (int c = 0; c < w.churnPerTick; ++c) tick.enters.push_back(spawn());
    for (Walker& wk : walkers) {
      if (chance(rng) < w.teleportShare) {
        wk.x = coord(rng);
        wk.z = coord(rng);
      } else {
        if (chance(rng) < 0.05) wk.heading = angle(rng);
        float dx = std::sin(wk.heading), dz = std::cos(wk.heading);
        wk.x = Reflect(wk.x + dx * w.step, w.size, &dx);
        wk.z = Reflect(wk.z + dz * w.step, w.size, &dz);
        // Heading is measured from the z axis, so atan2 takes dx first to turn the possibly
        // flipped components back into an angle.
        wk.heading = std::atan2(dx, dz);
      }
      tick.moves.push_back({TraceOp::MOVE, wk.id, wk.x, wk.z});
    }
    trace.ticks.push_back(std::move(tick));
  }
  return trace;
}
