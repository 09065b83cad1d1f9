#include "CrowdWorker.h"

#include "BkNetUtils.h"
#include "CrowdClient.h"

#include <algorithm>

void CrowdCounts::Add(const CrowdCounts& other) {
  players += other.players;
  complete += other.complete;
  lost += other.lost;
  faults += other.faults;
  if (other.firstJoin != 0 && (firstJoin == 0 || other.firstJoin < firstJoin))
    firstJoin = other.firstJoin;
  lastComplete = std::max(lastComplete, other.lastComplete);
  if (other.left != 0 && (left == 0 || other.left < left)) left = other.left;
}

CrowdWorker::CrowdWorker(CrowdRegistry* registry, const CrowdCommands* commands,
                         std::vector<BkVector3> places, unsigned short port)
    : m_registry(registry),
      m_commands(commands),
      m_places(std::move(places)),
      m_port(port),
      m_address(),
      m_connector(&m_reactor),
      m_joined(false),
      m_lost(0),
      m_left(0) {}

CrowdWorker::~CrowdWorker() {
  Join();
  OnLoopEnd();
}

bool CrowdWorker::Initialize() {
  return BkNetUtils::TcpAddress("127.0.0.1", m_port, &m_address) && LoadThread::Initialize();
}

CrowdCounts CrowdWorker::Read() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_counts;
}

bool CrowdWorker::OnSlot(std::uint64_t now) {
  if (m_left != 0) return true;
  if (m_commands->join && !m_joined) JoinAll();
  Count(now);
  if (m_commands->leave) LeaveAll(now);
  return true;
}

void CrowdWorker::OnLoopEnd() {
  m_connector.Stop(nullptr);
  for (CrowdClient*& client : m_clients) {
    delete client;
    client = nullptr;
  }
}

// Every connect is queued on one connector, whose next attempt tries them all at once.
void CrowdWorker::JoinAll() {
  m_joined = true;
  for (const BkVector3& place : m_places) {
    CrowdClient* client = new CrowdClient(&m_reactor, m_registry, place);
    client->SetRemover(this);
    m_clients.push_back(client);
    m_connector.StartAsyncConnect(client, reinterpret_cast<sockaddr*>(&m_address));
  }
}

// The counts of the last slot stay as the clients go.
void CrowdWorker::LeaveAll(std::uint64_t now) {
  m_left = now;
  OnLoopEnd();  // closes without a disconnect report: these leave, nothing is lost
  std::lock_guard<std::mutex> hold(m_lock);
  m_counts.left = now;
  m_counts.leftAll = true;
}

void CrowdWorker::Count(std::uint64_t now) {
  CrowdCounts counts;
  for (CrowdClient* client : m_clients) {
    if (client == nullptr) continue;
    if (client->HasPlayer()) ++counts.players;
    if (client->Check(now)) ++counts.complete;
    counts.faults += client->Faults();
    if (client->JoinMicros() != 0 &&
        (counts.firstJoin == 0 || client->JoinMicros() < counts.firstJoin))
      counts.firstJoin = client->JoinMicros();
    counts.lastComplete = std::max(counts.lastComplete, client->CompleteMicros());
  }
  counts.lost = m_lost;
  std::lock_guard<std::mutex> hold(m_lock);
  m_counts = counts;
}

void CrowdWorker::OnRemove(BkSocket* socket) {
  CrowdClient* client = static_cast<CrowdClient*>(socket);
  ++m_lost;
  std::replace(m_clients.begin(), m_clients.end(), client, static_cast<CrowdClient*>(nullptr));
  delete client;
}
