// Lines per second through BkFileLogHandler with the default pattern against spdlog's basic file
// sink with the equivalent pattern, both flushing every line, both writing into one directory.
#include "BkFileLogHandler.h"
#include "BkLoggerImpl.h"
#include "BkPatternLayout.h"

#include <benchmark/benchmark.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

const char* const kMessage = "client connect 127.0.0.1:50312";

std::string g_dir;

void BM_BkFileLogHandler(benchmark::State& state) {
  BkFileLogHandler handler(new BkPatternLayout, g_dir, "ours", LOG_POLICY_SINGLE);
  BkLoggerImpl logger;
  logger.SetName("socket");
  logger.SetLevel(BK_LOG_INFO);
  logger.AddHandler(&handler);
  for (auto _ : state) logger.Log(BK_LOG_INFO, kMessage);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BkFileLogHandler);

void BM_Spdlog(benchmark::State& state) {
  auto logger = spdlog::basic_logger_mt("socket", g_dir + "/spdlog.log");
  // Time, level right-aligned in five, logger name, message: the default pattern's equivalent.
  logger->set_pattern("%H:%M:%S [%5l] %n: %v");
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::trace);
  for (auto _ : state) logger->info(kMessage);
  state.SetItemsProcessed(state.iterations());
  spdlog::drop("socket");
}
BENCHMARK(BM_Spdlog);

// Keeps each benchmark's lines per second for the closing ratio.
class RateReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of repeated runs when there are repetitions, else the single run's rate.
  double Rate(const std::string& name) const {
    for (const std::string& key : {name + "_median", name}) {
      const auto it = rates.find(key);
      if (it != rates.end()) return it->second;
    }
    return 0;
  }

  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char pattern[] = "bklog-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    perror("mkdtemp");
    return 1;
  }
  g_dir = pattern;

  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::remove_all(g_dir);

  const double ours = reporter.Rate("BM_BkFileLogHandler");
  const double peer = reporter.Rate("BM_Spdlog");
  if (ours > 0 && peer > 0) {
    printf("lines/s ours %.0f, spdlog %.0f, ratio ours/spdlog %.2f\n", ours, peer, ours / peer);
  }
  return 0;
}
