#pragma once

#include <cstdint>
#include <string>

// What one load run does. The server is always on 127.0.0.1.
struct LoadOptions {
  unsigned clients = 100;
  double rampSeconds = 5.0;  // the clients connect evenly spread over this time
  float regionWidth = 20000.0f;  // x extent, centred on the origin
  float regionDepth = 20000.0f;  // z extent, centred on the origin
  unsigned durationSeconds = 30;  // from the start, ramp-up included
  std::uint64_t seed = 1;
  unsigned short port = 50001;
  unsigned threads = 4;
};

// Reads --name=value options over the defaults in `options`. False with a one-line reason in
// `error` for an unknown option or a value out of range; `help` is set by --help.
bool ParseLoadOptions(int argc, const char* const* argv, LoadOptions* options, bool* help,
                      std::string* error);

const char* LoadUsage();
