/*
 * Runs two scenarios against a server: a crowd that gathers in one spot and leaves again, and a
 * settled crowd with a flooding client beside it. Both build a Stage, where a far player is served
 * before the crowd joins, so that its waits show what the load costs somebody elsewhere. Waits are
 * gathered between OpenWindow and CloseWindow, and a run that gets through its measurement prints
 * one line of key=value results and returns a verdict.
 */
#include "CrowdRun.h"

#include "Crowd.h"
#include "DescriptorLimit.h"
#include "FarPlayer.h"
#include "FloodClient.h"
#include "LoadClock.h"
#include "LoadRandom.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

// Far apart, and far from the NPCs, whose homes lie in [0, 1000) on both axes.
const BkVector3 kCrowdSpot(-4000.0f, 25.0f, -4000.0f);
const BkVector3 kEmptyCorner(4000.0f, 25.0f, -4000.0f);
// A square of 200 a side, at least 7900 from the crowd's spot along one axis.
const WalkRegion kFarRegion = {-4100.0f, -3900.0f, 3900.0f, 4100.0f};
// A moment for the far player's waits to come back to their usual after the crowd settled.
const double kPauseSeconds = 1.0;
const unsigned long kSpareDescriptors = 64;

double Seconds(std::uint64_t micros) { return static_cast<double>(micros) / 1e6; }
double Millis(std::uint64_t micros) { return static_cast<double>(micros) / 1e3; }

// Checks `done` every 10 ms and calls `second` once a second; false after `seconds`.
bool WaitFor(const std::function<bool()>& done, double seconds,
             const std::function<void()>& second) {
  const std::uint64_t start = MonotonicMicros();
  std::uint64_t nextSecond = start + 1000000;
  for (;;) {
    // Tested before the time limit, so the condition is checked at least once, even with a limit
    // of 0, and still wins when it comes true on the last pass.
    if (done()) return true;
    const std::uint64_t now = MonotonicMicros();
    if (now >= nextSecond) {
      second();
      // Steps from the previous mark and not from now, so one late call does not push the later
      // ones back.
      nextSecond += 1000000;
    }
    if (Seconds(now - start) >= seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void PrintSecond(std::ostream& out, std::uint64_t start, const Crowd& crowd, const FarPlayer& far,
                 const std::string& more) {
  const CrowdCounts c = crowd.Read();
  char line[256];
  std::snprintf(line, sizeof line,
                "%6.1fs crowd players %u/%u seen-all %u lost %u faults %u | far %s%s",
                Seconds(MonotonicMicros() - start), c.players, crowd.Members(), c.complete, c.lost,
                c.faults, far.Lost() ? "lost" : "served", more.c_str());
  out << line << std::endl;
}

// The far player and the crowd, started: the far player served first, the crowd not yet joined.
struct Stage {
  // Both seeds derive from the run's seed but with different indexes, so the far player and the
  // crowd do not share one.
  explicit Stage(const LoadOptions& options)
      : far(kFarRegion, ClientSeed(options.seed, 0), options.port),
        crowd(options.clients, options.threads, kCrowdSpot, ClientSeed(options.seed, 1),
              options.port),
        start(MonotonicMicros()) {}

  bool Start(const LoadOptions& options, std::ostream& out) {
    // One descriptor per client and some for the rest of the process: 1000 clients ask for 1064.
    // Falling short is reported but does not end the run.
    const unsigned long wanted = options.clients + kSpareDescriptors;
    if (RaiseDescriptorLimit(wanted) < wanted)
      out << "zkload: the descriptor limit is below the " << wanted << " this run needs"
          << std::endl;
    if (!far.Initialize() || !crowd.Start()) {
      out << "zkload: cannot set up the load threads" << std::endl;
      return false;
    }
    far.Start();
    // The crowd joins only after this wait, so the far player's own start is not mixed with the
    // crowd's load.
    if (!WaitFor([&] { return far.Ready(); }, options.timeoutSeconds, [] {})) {
      out << "zkload: the far player was never served" << std::endl;
      return false;
    }
    return true;
  }

  // Joins the crowd and waits until every member has seen every other.
  bool Settle(const LoadOptions& options, std::ostream& out) {
    crowd.Join();
    return WaitFor([&] { return crowd.Read().complete == crowd.Members(); }, options.timeoutSeconds,
                   [&] { PrintSecond(out, start, crowd, far, ""); });
  }

  void Stop() {
    // Asked before the crowd's threads are joined, so both sides wind down at the same time.
    far.RequestStop();
    crowd.Stop();
    far.Join();
  }

  FarPlayer far;
  Crowd crowd;
  // Declared last and so initialized last: the printed seconds count from the moment the far
  // player and the crowd are built.
  const std::uint64_t start;
};

std::string SettleText(bool settled, const CrowdCounts& c) {
  char text[32];
  if (!settled) return "none";
  // From the first join to the last completion: 2000000 and 5250000 microseconds give "3.25".
  // Without settling there is no last completion to measure to, hence "none" above.
  std::snprintf(text, sizeof text, "%.2f", Seconds(c.lastComplete - c.firstJoin));
  return text;
}

}  // namespace

bool RunCrowd(const LoadOptions& options, std::ostream& out) {
  Stage stage(options);
  if (!stage.Start(options, out)) return false;
  // Opened before the crowd joins, so the waits during the joining are in it.
  stage.far.OpenWindow();
  const bool settled = stage.Settle(options, out);
  const CrowdCounts joined = stage.crowd.Read();
  // run-load's stop load stops the server here, with the whole crowd in view of itself.
  if (settled) out << "crowd settled" << std::endl;
  // The waits while the crowd joined and those from then on through its leaving, apart.
  LatencyHistogram waits = stage.far.CloseWindow();
  // Taken now because the merge below adds the leaving waits to this histogram, after which its
  // maximum covers both phases.
  const std::uint64_t joiningMax = waits.Max();
  stage.far.OpenWindow();
  // The condition is never true, so this is a plain pause of kPauseSeconds.
  WaitFor([] { return false; }, kPauseSeconds, [] {});

  stage.crowd.Leave();
  // The result is not looked at: after a timeout the run goes on, so that it still prints its
  // line.
  WaitFor([&] { return stage.crowd.Read().leftAll; }, options.timeoutSeconds, [] {});
  const std::uint64_t left = stage.crowd.Read().left;
  // A far player that lost its connection will never be answered.
  WaitFor([&] { return stage.far.FirstAnsweredSentFrom(left) != 0 || stage.far.Lost(); },
          options.timeoutSeconds,
          [&] { PrintSecond(out, stage.start, stage.crowd, stage.far, " draining"); });
  // Asked again because the wait may also have ended by a timeout or a lost connection; only a
  // value other than 0 means the far player was answered.
  const std::uint64_t served = stage.far.FirstAnsweredSentFrom(left);
  const bool drained = served != 0;
  const LatencyHistogram leaving = stage.far.CloseWindow();
  waits.Merge(leaving);
  // Read before Stop, so that nothing the stopping does to the connections can enter the result.
  const CrowdCounts end = stage.crowd.Read();
  const bool farLost = stage.far.Lost();
  stage.Stop();

  char drain[32] = "none";
  // With left at 10000000 and served at 11500000 microseconds this prints "1.50".
  if (drained) std::snprintf(drain, sizeof drain, "%.2f", Seconds(served - left));
  char line[512];
  std::snprintf(line, sizeof line,
                "crowd clients=%u players=%u settle_s=%s drain_s=%s far_echo_p50_ms=%.1f "
                "far_echo_p99_ms=%.1f far_echo_max_ms=%.1f far_joining_max_ms=%.1f "
                "far_leaving_max_ms=%.1f far_echoes=%llu lost=%u faults=%u far_lost=%d",
                options.clients, joined.players, SettleText(settled, joined).c_str(), drain,
                Millis(waits.Percentile(50)), Millis(waits.Percentile(99)), Millis(waits.Max()),
                Millis(joiningMax), Millis(leaving.Max()),
                static_cast<unsigned long long>(waits.Count()), end.lost, end.faults,
                farLost ? 1 : 0);
  out << line << std::endl;
  return settled && drained && end.lost == 0 && end.faults == 0 && !farLost;
}

bool RunFlood(const LoadOptions& options, std::ostream& out) {
  Stage stage(options);
  if (!stage.Start(options, out)) return false;
  // A crowd that did not settle is flooded all the same; the verdict at the end then fails.
  const bool settled = stage.Settle(options, out);
  const CrowdCounts joined = stage.crowd.Read();
  WaitFor([] { return false; }, kPauseSeconds, [] {});

  FloodClient flooder(kCrowdSpot, kEmptyCorner);
  if (!flooder.Connect(options.port)) {
    out << "zkload: the flooding client cannot connect" << std::endl;
    // The stage's threads are already running here, so this early return has to stop them.
    stage.Stop();
    return false;
  }
  // Opened after the flooder has connected and closed before it stops, so the window spans only
  // the flood.
  stage.far.OpenWindow();
  const std::uint64_t floodStart = MonotonicMicros();
  flooder.Start();
  out << "flood starts" << std::endl;
  WaitFor([] { return false; }, options.measureSeconds,
          [&] {
            PrintSecond(out, stage.start, stage.crowd, stage.far,
                        " | flood requests " + std::to_string(flooder.Sent()));
          });
  const LatencyHistogram waits = stage.far.CloseWindow();
  const std::uint64_t sent = flooder.Sent();
  // The time that really passed, since WaitFor can overrun measureSeconds by a sleep or a slow
  // print: 50000 requests in 10 seconds give 5000 per second.
  const double floodSeconds = Seconds(MonotonicMicros() - floodStart);
  flooder.Stop();
  out << "flood ends" << std::endl;
  const CrowdCounts end = stage.crowd.Read();
  const bool farLost = stage.far.Lost();
  stage.Stop();

  char line[512];
  std::snprintf(line, sizeof line,
                "flood clients=%u players=%u settle_s=%s flood_requests_per_s=%.0f "
                "far_echo_p50_ms=%.1f far_echo_p99_ms=%.1f far_echo_max_ms=%.1f far_echoes=%llu "
                "lost=%u faults=%u far_lost=%d flooder_lost=%d",
                options.clients, joined.players, SettleText(settled, joined).c_str(),
                static_cast<double>(sent) / floodSeconds, Millis(waits.Percentile(50)),
                Millis(waits.Percentile(99)), Millis(waits.Max()),
                static_cast<unsigned long long>(waits.Count()), end.lost, end.faults,
                farLost ? 1 : 0, flooder.Lost() ? 1 : 0);
  out << line << std::endl;
  // The request rate and the waits are reported but not judged.
  return settled && end.lost == 0 && end.faults == 0 && !farLost && !flooder.Lost();
}
