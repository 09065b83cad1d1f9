// Frames per second of three framed echo servers under the same load, side by side in one run:
// a BkPacketSocket server (ours), a server written directly on libevent's bufferevents, and a
// minimal edge-triggered epoll server. Prints the rates and the ratios ours/libevent and
// ours/epoll.
//
//   bk_echo_bench [--connections N] [--depth N] [--body N] [--seconds S] [--rounds N] [--smoke]

#include "BkNetUtils.h"
#include "EchoLoadClient.h"
#include "EchoServers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Flag(int& i, int argc, char** argv, const char* name, double* value) {
  if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return false;
  *value = std::atof(argv[++i]);
  return true;
}

struct Server {
  const char* name;
  LoadResult (*run)(const LoadOptions&);
  std::vector<LoadResult> results;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median over the rounds of ours' rate (or rate per server CPU second) over the peer's.
double MedianRatio(const Server& ours, const Server& peer, double (LoadResult::*rate)() const) {
  std::vector<double> ratios;
  for (size_t r = 0; r < ours.results.size(); ++r)
    ratios.push_back((ours.results[r].*rate)() / (peer.results[r].*rate)());
  return Median(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  BkSocketInitializer sockets;
  LoadOptions options;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    double v = 0;
    if (std::strcmp(argv[i], "--smoke") == 0) {
      options.connections = 10;
      options.seconds = 0.3;
      rounds = 1;
    } else if (Flag(i, argc, argv, "--connections", &v)) {
      options.connections = static_cast<int>(v);
    } else if (Flag(i, argc, argv, "--depth", &v)) {
      options.depth = static_cast<int>(v);
    } else if (Flag(i, argc, argv, "--body", &v)) {
      options.bodySize = static_cast<int>(v);
    } else if (Flag(i, argc, argv, "--seconds", &v)) {
      options.seconds = v;
    } else if (Flag(i, argc, argv, "--rounds", &v)) {
      rounds = static_cast<int>(v);
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  options.threads = std::min(options.threads, std::max(1, options.connections));
  std::printf(
      "framed echo: %d connections, %d frames in flight each, %d-byte bodies, %d x %.1f s\n",
      options.connections, options.depth, options.bodySize, rounds, options.seconds);

  // Each round runs every server once, the order turning from round to round, so that drift of
  // the machine hits all alike; a ratio is the median of the rounds' ratios.
  std::vector<Server> servers = {
      {"ours", RunOurs, {}}, {"libevent", RunLibevent, {}}, {"epoll", RunEpoll, {}}};
  for (int r = 0; r < rounds; ++r) {
    std::printf("round %d:", r);
    std::vector<LoadResult> round(servers.size());
    for (size_t k = 0; k < servers.size(); ++k) {
      size_t s = (k + static_cast<size_t>(r)) % servers.size();
      round[s] = servers[s].run(options);
      if (!round[s].ok || round[s].frames == 0) {
        std::fprintf(stderr, "\nround %d failed: %s ok=%d frames=%lld\n", r, servers[s].name,
                     round[s].ok, round[s].frames);
        return 1;
      }
    }
    for (size_t s = 0; s < servers.size(); ++s) {
      servers[s].results.push_back(round[s]);
      std::printf(" %s %.0f frames/s (%.0f per server CPU s)%s", servers[s].name, round[s].Rate(),
                  round[s].FramesPerCpuSecond(), s + 1 < servers.size() ? "," : "\n");
    }
  }
  const Server& ours = servers[0];
  for (size_t s = 1; s < servers.size(); ++s) {
    std::printf("frames per server CPU second, ratio ours/%s: %.3f\n", servers[s].name,
                MedianRatio(ours, servers[s], &LoadResult::FramesPerCpuSecond));
    std::printf("ratio ours/%s: %.3f\n", servers[s].name,
                MedianRatio(ours, servers[s], &LoadResult::Rate));
  }
  return 0;
}
