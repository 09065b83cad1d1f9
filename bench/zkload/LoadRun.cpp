#include "LoadRun.h"

#include "DescriptorLimit.h"
#include "IntervalCollector.h"
#include "LoadClock.h"
#include "LoadWorker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Descriptors besides the clients': standard streams, reactors and their wake-up channels.
const unsigned long kSpareDescriptors = 64;

// The first second that counts in the summary: the ramp-up, a second for the connector's
// half-second attempts and one to settle are left out, unless the run is too short for that.
unsigned FirstMeasuredSecond(const LoadOptions& options) {
  const unsigned first = static_cast<unsigned>(std::ceil(options.rampSeconds)) + 3;
  return first <= options.durationSeconds ? first : 1;
}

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
  plan.startMicros = 0;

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
  const unsigned firstMeasured = FirstMeasuredSecond(options);
  for (unsigned second = 1; second <= options.durationSeconds; ++second) {
    const LoadStats stats = collector.Collect(second);
    out << FormatSecond(second, options.clients, stats) << std::endl;
    summary->AddSecond(stats, second >= firstMeasured);
  }
  for (auto& worker : workers) worker->Join();
  out << FormatSummary(*summary) << std::endl;
  return true;
}
