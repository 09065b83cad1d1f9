/*
 * Deals the members' places out to worker threads, then starts, stops and sums up those workers as
 * one crowd.
 */
#include "Crowd.h"

#include "LoadRandom.h"

#include <algorithm>

Crowd::Crowd(unsigned members, unsigned threads, const BkVector3& spot, std::uint64_t seed,
             unsigned short port)
    : m_registry(members) {
  LoadRandom random(seed);
  // No more shares than members, so no worker is left without one: 3 members on 8 threads make 3
  // shares.
  std::vector<std::vector<BkVector3>> shares(std::min(threads, members));
  for (unsigned i = 0; i < members; ++i) {
    const float dx = static_cast<float>(random.NextRange(-kSpread / 2, kSpread / 2));
    const float dz = static_cast<float>(random.NextRange(-kSpread / 2, kSpread / 2));
    shares[i % shares.size()].push_back(spot + BkVector3(dx, 0.0f, dz));
  }
  for (auto& places : shares) {
    m_workers.emplace_back(new CrowdWorker(&m_registry, &m_commands, std::move(places), port));
  }
}

Crowd::~Crowd() { Stop(); }

bool Crowd::Start() {
  for (auto& worker : m_workers) {
    // All are initialized before one starts, so a failure here leaves no thread running.
    if (!worker->Initialize()) return false;
  }
  for (auto& worker : m_workers) worker->Start();
  return true;
}

void Crowd::Stop() {
  // All are asked before the first Join waits, so they wind down together.
  for (auto& worker : m_workers) worker->RequestStop();
  for (auto& worker : m_workers) worker->Join();
}

CrowdCounts Crowd::Read() const {
  CrowdCounts total;
  total.leftAll = true;
  for (const auto& worker : m_workers) {
    const CrowdCounts share = worker->Read();
    total.Add(share);
    total.leftAll = total.leftAll && share.leftAll;
  }
  return total;
}
