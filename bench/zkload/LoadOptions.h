#pragma once

#include <cstdint>
#include <string>

// What one load run does. The server is always on 127.0.0.1.
struct LoadOptions {
  enum Scenario {
    WALK,   // clients walking at random over the region
    CROWD,  // a crowd joining one spot and leaving at once, beside a far player
    FLOOD,  // one client teleporting as fast as it can beside a crowd and a far player
  };

  Scenario scenario = WALK;
  unsigned clients = 100;
  double rampSeconds = 5.0;      // the clients connect evenly spread over this time
  float regionWidth = 20000.0f;  // x extent, centred on the origin
  float regionDepth = 20000.0f;  // z extent, centred on the origin
  // Walk: the seconds measured once every player exists; flood: the seconds of flooding.
  unsigned measureSeconds = 10;
  // The longest wait for every player to exist, for a crowd to settle or to drain.
  unsigned timeoutSeconds = 120;
  std::uint64_t seed = 1;
  unsigned short port = 50001;
  unsigned threads = 4;
};

// Reads --name=value options over the defaults in `options`. False with a one-line reason in
// `error` for an unknown option or a value out of range; `help` is set by --help.
bool ParseLoadOptions(int argc, const char* const* argv, LoadOptions* options, bool* help,
                      std::string* error);

const char* LoadUsage();
