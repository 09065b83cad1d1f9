#pragma once

#include "BkVector3.h"
#include "CrowdRegistry.h"
#include "CrowdWorker.h"

#include <cstdint>
#include <memory>
#include <vector>

// A crowd of clients spread over load threads, each member at a place of its own in a square
// around one spot small enough that every member sees every other.
class Crowd {
public:
  static constexpr float kSpread = 200.0f;  // side of the square

  Crowd(unsigned members, unsigned threads, const BkVector3& spot, std::uint64_t seed,
        unsigned short port);
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  // Starts the threads; nobody connects before Join.
  bool Start();
  // Every member connects, all at once.
  void Join() { m_commands.join = true; }
  // Every member drops its connection, all at once.
  void Leave() { m_commands.leave = true; }
  void Stop();

  unsigned Members() const { return m_registry.Members(); }
  CrowdCounts Read() const;

private:
  CrowdRegistry m_registry;
  CrowdCommands m_commands;
  std::vector<std::unique_ptr<CrowdWorker>> m_workers;
};
