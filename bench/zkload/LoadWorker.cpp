#include "LoadWorker.h"

#include "BkNetUtils.h"
#include "IntervalCollector.h"
#include "LoadClient.h"
#include "LoadClock.h"

namespace {

void OnTimer(int, short, void* arg) { static_cast<LoadWorker*>(arg)->OnTick(); }

}  // namespace

LoadWorker::LoadWorker(const LoadPlan& plan, unsigned index, IntervalCollector* collector)
    : m_plan(plan),
      m_index(index),
      m_collector(collector),
      m_timer(m_reactor.NewTimer(nullptr, nullptr)),
      m_address(),
      m_nextConnect(0),
      m_lastMoveSlot(0),
      m_nextSecond(1) {
  const unsigned clients = plan.options.clients;
  unsigned count = index < clients ? (clients - index + plan.threads - 1) / plan.threads : 0;
  m_clients.assign(count, nullptr);
  for (unsigned i = 0; i < kConnectors; ++i)
    m_connectors.emplace_back(new BkSocketConnector(&m_reactor));
  for (unsigned slot = 0; slot < count; ++slot)
    m_moveGroups[GlobalIndex(slot) % kSlotsPerMove].push_back(slot);
}

LoadWorker::~LoadWorker() {
  Finish();
  m_reactor.FreeEvent(m_timer);
}

bool LoadWorker::Initialize() {
  if (!BkNetUtils::TcpAddress("127.0.0.1", m_plan.options.port, &m_address)) return false;
  if (!m_reactor.Initialize()) return false;
  m_reactor.SetTimer(m_timer, OnTimer, this);
  return m_reactor.AddTimer(m_timer, 0, kSlotMicros / 1000);
}

void LoadWorker::Start() {
  m_thread = std::thread([this] {
    m_reactor.Dispatch(false);
    // A loop that ended early still hands in every second, so the report never waits for it.
    Finish();
    DeliverDue(~0ull);
  });
}

void LoadWorker::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void LoadWorker::OnTick() {
  const std::uint64_t now = MonotonicMicros();
  const std::uint64_t elapsed = now - m_plan.startMicros;
  ConnectDue(elapsed);
  MoveDue(now, elapsed);
  DeliverDue(elapsed);
  if (m_nextSecond > m_plan.options.durationSeconds) {
    Finish();
    m_reactor.Stop(0);
    return;
  }
  m_reactor.AddTimer(m_timer, 0, kSlotMicros / 1000);
}

void LoadWorker::ConnectDue(std::uint64_t elapsed) {
  const double ramp = m_plan.options.rampSeconds * 1e6;
  while (m_nextConnect < m_clients.size()) {
    const unsigned global = GlobalIndex(m_nextConnect);
    if (ramp * global / m_plan.options.clients > static_cast<double>(elapsed)) break;
    LoadClient* client =
        new LoadClient(&m_reactor, &m_stats, m_plan.region,
                       ClientSeed(m_plan.options.seed, global), m_nextConnect);
    client->SetRemover(this);
    m_clients[m_nextConnect++] = client;
    BkSocketConnector& connector = *m_connectors[elapsed / kConnectorMicros % kConnectors];
    connector.StartAsyncConnect(client, reinterpret_cast<sockaddr*>(&m_address));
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
  while (m_nextSecond <= m_plan.options.durationSeconds && elapsed >= m_nextSecond * 1000000ull) {
    m_stats.connected = 0;
    m_stats.players = 0;
    for (const LoadClient* client : m_clients) {
      if (client == nullptr || !client->Connected()) continue;
      ++m_stats.connected;
      if (client->HasPlayer()) ++m_stats.players;
    }
    m_collector->Deliver(m_nextSecond++, m_stats);
    m_stats = LoadStats();
  }
}

void LoadWorker::Finish() {
  for (auto& connector : m_connectors) connector->Stop(nullptr);
  for (LoadClient*& client : m_clients) {
    delete client;  // closes without a disconnect report: the run is over, nothing was lost
    client = nullptr;
  }
}

void LoadWorker::OnRemove(BkSocket* socket) {
  LoadClient* client = static_cast<LoadClient*>(socket);
  m_clients[client->Slot()] = nullptr;
  delete client;
}
