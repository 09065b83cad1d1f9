#include "BkNetUtils.h"
#include "CrowdRun.h"
#include "LoadOptions.h"
#include "LoadRun.h"

#include <iostream>

// zkload: a load of simulated players against a region server on 127.0.0.1. Exits 0 when every
// client got its player and kept its connection and the load's figures came, 1 otherwise, 2 on
// a usage error.
int main(int argc, char** argv) {
  LoadOptions options;
  bool help = false;
  std::string error;
  if (!ParseLoadOptions(argc, argv, &options, &help, &error)) {
    std::cerr << "zkload: " << error << "\n" << LoadUsage();
    return 2;
  }
  if (help) {
    std::cout << LoadUsage();
    return 0;
  }
  BkSocketInitializer network;
  if (options.scenario == LoadOptions::CROWD) return RunCrowd(options, std::cout) ? 0 : 1;
  if (options.scenario == LoadOptions::FLOOD) return RunFlood(options, std::cout) ? 0 : 1;
  LoadSummary summary(options.clients);
  if (!RunLoad(options, std::cout, &summary)) return 1;
  return summary.Healthy() ? 0 : 1;
}
