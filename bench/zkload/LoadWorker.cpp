/*
 * Plays one thread's share of the clients: each slot connects those now due, sends the moves whose
 * turn has come and delivers finished seconds. Initialize comes before Start, and the plan's
 * startMicros must be set by then, as the schedule is counted from it. Clients are owned as raw
 * pointers by slot; an entry goes back to null when its client is deleted, so the loops test for
 * null.
 */
#include "LoadWorker.h"

#include "BkNetUtils.h"
#include "IntervalCollector.h"
#include "LoadClient.h"

LoadWorker::LoadWorker(const LoadPlan& plan, unsigned index, IntervalCollector* collector)
    : m_plan(plan),
      m_index(index),
      m_collector(collector),
      m_address(),
      m_nextConnect(0),
      m_lastMoveSlot(0),
      m_nextSecond(1) {
  const unsigned clients = plan.options.clients;
  // Clients are dealt out in turn: with 10 clients and 4 threads, thread 1 gets (10 - 1 + 3) / 4 =
  // 3 of them, numbers 1, 5 and 9.
  unsigned count = index < clients ? (clients - index + plan.threads - 1) / plan.threads : 0;
  m_clients.assign(count, nullptr);
  m_connectors.resize(kConnectors);
  for (unsigned slot = 0; slot < count; ++slot)
    m_moveGroups[GlobalIndex(slot) % kSlotsPerMove].push_back(slot);
}

LoadWorker::~LoadWorker() {
  // The thread must have ended before Finish deletes the clients it works on.
  Join();
  Finish();
}

bool LoadWorker::Initialize() {
  return BkNetUtils::TcpAddress("127.0.0.1", m_plan.options.port, &m_address) &&
         LoadThread::Initialize();
}

bool LoadWorker::OnSlot(std::uint64_t now) {
  const std::uint64_t elapsed = now - m_plan.startMicros;
  ConnectDue(elapsed);
  MoveDue(now, elapsed);
  DeliverDue(elapsed);
  return m_nextSecond <= m_plan.lastSecond;
}

void LoadWorker::OnLoopEnd() {
  Finish();
  // The largest value makes every remaining second due; the clients are gone by now, so these
  // carry head counts of 0.
  DeliverDue(~0ull);
}

void LoadWorker::ConnectDue(std::uint64_t elapsed) {
  const double ramp = m_plan.options.rampSeconds * 1e6;
  while (m_nextConnect < m_clients.size()) {
    const unsigned global = GlobalIndex(m_nextConnect);
    // With a 5 s ramp and 100 clients, client 20 is due at 1 s.
    if (ramp * global / m_plan.options.clients > static_cast<double>(elapsed)) break;
    LoadClient* client = new LoadClient(&m_reactor, &m_stats, m_plan.region,
                                        ClientSeed(m_plan.options.seed, global), m_nextConnect);
    client->SetRemover(this);
    m_clients[m_nextConnect++] = client;
    // Made on first use: freeing a connector whose timer never ran makes libevent complain.
    std::unique_ptr<BkSocketConnector>& connector =
        m_connectors[elapsed / kConnectorMicros % kConnectors];
    if (!connector) connector.reset(new BkSocketConnector(&m_reactor));
    connector->StartAsyncConnect(client, reinterpret_cast<sockaddr*>(&m_address));
  }
}

void LoadWorker::MoveDue(std::uint64_t now, std::uint64_t elapsed) {
  const std::uint64_t slot = elapsed / kSlotMicros;
  // A thread that fell behind moves each client once, not once per missed slot.
  if (slot > m_lastMoveSlot + kSlotsPerMove) m_lastMoveSlot = slot - kSlotsPerMove;
  for (; m_lastMoveSlot < slot; ++m_lastMoveSlot) {
    for (unsigned i : m_moveGroups[(m_lastMoveSlot + 1) % kSlotsPerMove]) {
      LoadClient* client = m_clients[i];
      if (client != nullptr && client->HasPlayer()) client->SendMove(now);
    }
  }
}

void LoadWorker::DeliverDue(std::uint64_t elapsed) {
  while (m_nextSecond <= m_plan.lastSecond && elapsed >= m_nextSecond * 1000000ull) {
    m_stats.connected = 0;
    m_stats.players = 0;
    m_stats.ready = 0;
    for (const LoadClient* client : m_clients) {
      if (client == nullptr || !client->Connected()) continue;
      ++m_stats.connected;
      if (client->HasPlayer()) ++m_stats.players;
      if (client->Ready()) ++m_stats.ready;
    }
    m_collector->Deliver(m_nextSecond++, m_stats);
    // Counters restart for the next second; if several seconds are due at once, the first takes
    // all the counts.
    m_stats = LoadStats();
  }
}

void LoadWorker::Finish() {
  for (auto& connector : m_connectors) {
    if (connector) connector->Stop(nullptr);
  }
  for (LoadClient*& client : m_clients) {
    delete client;  // closes without a disconnect report: the run is over, nothing was lost
    client = nullptr;
  }
}

void LoadWorker::OnRemove(BkSocket* socket) {
  LoadClient* client = static_cast<LoadClient*>(socket);
  // Cleared so that neither the loops nor Finish touch the deleted client.
  m_clients[client->Slot()] = nullptr;
  delete client;
}
