#include "LoadRun.h"

#include "DescriptorLimit.h"
#include "IntervalCollector.h"
#include "LoadClock.h"
#include "LoadWorker.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Descriptors besides the clients': standard streams, reactors and their wake-up channels.
const unsigned long kSpareDescriptors = 64;

}  // namespace

bool RunLoad(const LoadOptions& options, std::ostream& out, LoadSummary* summary) {
  const unsigned long wanted = options.clients + kSpareDescriptors;
  const unsigned long limit = RaiseDescriptorLimit(wanted);
  if (limit < wanted)
    out << "zkload: the descriptor limit " << limit << " is below the " << wanted
        << " this run needs" << std::endl;

  LoadPlan plan;
  plan.options = options;
  plan.region = WalkRegion::Centred(options.regionWidth, options.regionDepth);
  plan.threads = std::min(options.threads, options.clients);
  // Lowered once it is known when the measured seconds end.
  plan.lastSecond = options.timeoutSeconds + options.measureSeconds;

  IntervalCollector collector(plan.threads);
  std::vector<std::unique_ptr<LoadWorker>> workers;
  for (unsigned i = 0; i < plan.threads; ++i) {
    workers.emplace_back(new LoadWorker(plan, i, &collector));
    if (!workers.back()->Initialize()) {
      out << "zkload: cannot set up load thread " << i << std::endl;
      return false;
    }
  }

  plan.startMicros = MonotonicMicros();
  for (auto& worker : workers) worker->Start();
  // The ramp's backlog stays out of the measured seconds: they begin after the second by whose
  // end every player exists and has been reported moving.
  for (unsigned second = 1; second <= plan.lastSecond; ++second) {
    const LoadStats stats = collector.Collect(second);
    out << FormatSecond(second, options.clients, stats) << std::endl;
    const bool measured = summary->WindowSecond() != 0;
    summary->AddSecond(stats, measured);
    if (measured) continue;
    if (stats.ready == options.clients) {
      summary->OpenWindow(second);
      plan.lastSecond = second + options.measureSeconds;
      out << "window opens after " << second << "s: every player exists" << std::endl;
    } else if (second >= options.timeoutSeconds) {
      plan.lastSecond = second;
      out << "no window: not every player exists after " << second << "s" << std::endl;
    }
  }
  if (summary->WindowSecond() != 0)
    out << "window closes after " << plan.lastSecond << "s" << std::endl;
  for (auto& worker : workers) worker->Join();
  out << FormatSummary(*summary) << std::endl;
  return true;
}
