#pragma once

#include "BkSocket.h"
#include "BkSocketConnector.h"
#include "LoadOptions.h"
#include "LoadStats.h"
#include "LoadThread.h"
#include "RandomWalk.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class IntervalCollector;
class LoadClient;

// What every load thread shares: the options, the moment the run started and the last second
// the threads run, which the report lowers once it knows when the measured seconds end.
struct LoadPlan {
  LoadOptions options;
  WalkRegion region;
  unsigned threads = 0;
  std::uint64_t startMicros = 0;
  std::atomic<unsigned> lastSecond{0};
};

// One load thread: connects its share of the clients on the ramp-up schedule, moves each client
// ten times a second (spread over ten slots so the requests do not all leave at once), hands
// each second's statistics to the collector and stops after the plan's last second.
class LoadWorker : public LoadThread, private ISocketRemover {
public:
  static constexpr unsigned kSlotsPerMove = 10;  // 10 ms slots: each client moves every 100 ms
  // A connector tries everything queued on it once every half second. One connector for each
  // 50 ms of the ramp-up keeps the connections from reaching the server in half-second bursts
  // of players that all appear at the same spot and see one another.
  static constexpr unsigned kConnectors = 10;
  static constexpr unsigned kConnectorMicros = BkSocketConnector::kRetryMs * 1000 / kConnectors;

  LoadWorker(const LoadPlan& plan, unsigned index, IntervalCollector* collector);
  ~LoadWorker() override;

  bool Initialize();

private:
  bool OnSlot(std::uint64_t now) override;
  // A loop that ended early still hands in every second, so the report never waits for it.
  void OnLoopEnd() override;
  unsigned GlobalIndex(unsigned slot) const { return m_index + slot * m_plan.threads; }
  void ConnectDue(std::uint64_t elapsed);
  void MoveDue(std::uint64_t now, std::uint64_t elapsed);
  void DeliverDue(std::uint64_t elapsed);
  void Finish();
  void OnRemove(BkSocket* socket) override;

  const LoadPlan& m_plan;
  const unsigned m_index;
  IntervalCollector* m_collector;
  std::vector<std::unique_ptr<BkSocketConnector>> m_connectors;
  sockaddr_in m_address;
  std::vector<LoadClient*> m_clients;  // by slot; null until connecting and once gone
  std::vector<unsigned> m_moveGroups[kSlotsPerMove];  // the slots that move in each 10 ms slot
  unsigned m_nextConnect;
  std::uint64_t m_lastMoveSlot;
  unsigned m_nextSecond;
  LoadStats m_stats;
};
