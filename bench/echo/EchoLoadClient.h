#pragma once

#include <functional>

// Drives framed echo servers over loopback: every connection keeps `depth` frames in flight and
// sends a new one for each echo it gets back.
struct LoadOptions {
  int connections = 100;
  int depth = 16;
  int bodySize = 32;
  int threads = 4;
  double seconds = 2.0;
};

struct LoadResult {
  long long frames = 0;  // echoes received inside the measured time
  double seconds = 0;
  double serverCpu = 0;  // CPU seconds the server's thread used inside the measured time
  bool ok = false;       // every connection was made and every echo was intact
  double Rate() const { return seconds > 0 ? static_cast<double>(frames) / seconds : 0; }
  double FramesPerCpuSecond() const {
    return serverCpu > 0 ? static_cast<double>(frames) / serverCpu : 0;
  }
};

// `mark` is called right when the measured time starts and right when it ends.
LoadResult RunLoad(unsigned short port, const LoadOptions& options,
                   const std::function<void()>& mark);
