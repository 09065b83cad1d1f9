#include "LoadOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool ParseUnsigned(const char* text, unsigned long long low, unsigned long long high,
                   unsigned long long* out) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool ParsePositive(const char* text, bool zeroAllowed, double* out) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value)) return false;
  if (value < 0 || (value == 0 && !zeroAllowed)) return false;
  *out = value;
  return true;
}

// "WIDTHxDEPTH", or one number for a square.
bool ParseRegion(const char* text, float* width, float* depth) {
  const char* cross = std::strchr(text, 'x');
  std::string w = cross ? std::string(text, cross) : std::string(text);
  double wv = 0, dv = 0;
  if (!ParsePositive(w.c_str(), false, &wv)) return false;
  if (cross == nullptr)
    dv = wv;
  else if (!ParsePositive(cross + 1, false, &dv))
    return false;
  *width = static_cast<float>(wv);
  *depth = static_cast<float>(dv);
  return true;
}

bool ParseScenario(const char* text, LoadOptions::Scenario* scenario) {
  static const struct {
    const char* name;
    LoadOptions::Scenario scenario;
  } names[] = {
      {"walk", LoadOptions::WALK}, {"crowd", LoadOptions::CROWD}, {"flood", LoadOptions::FLOOD}};
  for (const auto& n : names) {
    if (std::strcmp(text, n.name) == 0) {
      *scenario = n.scenario;
      return true;
    }
  }
  return false;
}

bool ParseOne(const std::string& name, const char* value, LoadOptions* o) {
  unsigned long long n = 0;
  if (name == "clients") {
    if (!ParseUnsigned(value, 1, 100000, &n)) return false;
    o->clients = static_cast<unsigned>(n);
  } else if (name == "threads") {
    if (!ParseUnsigned(value, 1, 64, &n)) return false;
    o->threads = static_cast<unsigned>(n);
  } else if (name == "measure") {
    if (!ParseUnsigned(value, 1, 86400, &n)) return false;
    o->measureSeconds = static_cast<unsigned>(n);
  } else if (name == "timeout") {
    if (!ParseUnsigned(value, 1, 86400, &n)) return false;
    o->timeoutSeconds = static_cast<unsigned>(n);
  } else if (name == "scenario") {
    return ParseScenario(value, &o->scenario);
  } else if (name == "seed") {
    if (!ParseUnsigned(value, 0, ~0ull, &n)) return false;
    o->seed = n;
  } else if (name == "port") {
    if (!ParseUnsigned(value, 1, 65535, &n)) return false;
    o->port = static_cast<unsigned short>(n);
  } else if (name == "ramp") {
    return ParsePositive(value, true, &o->rampSeconds);
  } else if (name == "region") {
    return ParseRegion(value, &o->regionWidth, &o->regionDepth);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseLoadOptions(int argc, const char* const* argv, LoadOptions* options, bool* help,
                      std::string* error) {
  *help = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0) {
      *help = true;
      continue;
    }
    const char* eq = std::strchr(arg, '=');
    if (std::strncmp(arg, "--", 2) != 0 || eq == nullptr) {
      *error = std::string("unexpected argument: ") + arg;
      return false;
    }
    if (!ParseOne(std::string(arg + 2, eq), eq + 1, options)) {
      *error = std::string("bad option: ") + arg;
      return false;
    }
  }
  return true;
}

const char* LoadUsage() {
  return "usage: zkload [--scenario=walk|crowd|flood] [--clients=N] [--ramp=SECONDS]\n"
         "              [--region=WIDTHxDEPTH] [--measure=SECONDS] [--timeout=SECONDS] [--seed=N]\n"
         "              [--port=PORT] [--threads=N]\n"
         "Runs simulated players against the region server on 127.0.0.1 and prints every second\n"
         "what was sent and received.\n"
         "  walk   N clients connect over the ramp and walk at 10 moves a second within the "
         "region\n"
         "         (centred on the origin); once every player exists, the next --measure seconds\n"
         "         are summed up.\n"
         "  crowd  a far player walks alone while N clients join one spot at once and then leave\n"
         "         at once: time to settle, time to drain, the far player's worst wait.\n"
         "  flood  a far player walks alone beside a crowd of N while one client teleports\n"
         "         between the crowd and an empty corner as fast as it can for --measure seconds:\n"
         "         the far player's echo.\n"
         "--timeout bounds every wait: for every player to exist, to settle, to drain.\n"
         "Defaults: walk, 100 clients, ramp 5, region 20000x20000, measure 10, timeout 120,\n"
         "seed 1, port 50001, 4 threads.\n";
}
