#include "FarPlayer.h"

#include "BkNetUtils.h"
#include "BkSocketConnector.h"
#include "LoadClient.h"
#include "LoadWorker.h"

namespace {

// Enough for a stall of minutes at ten requests a second: every wait is seen.
const unsigned kPendingRequests = 4096;

}  // namespace

FarPlayer::FarPlayer(const WalkRegion& region, std::uint64_t seed, unsigned short port)
    : m_port(port),
      m_client(new LoadClient(&m_reactor, &m_stats, region, seed, 0, kPendingRequests)),
      m_slot(0),
      m_ready(false),
      m_lost(false),
      m_recording(false) {
  m_client->SetAnswerListener(this);
}

FarPlayer::~FarPlayer() {
  Join();
  OnLoopEnd();
}

bool FarPlayer::Initialize() {
  sockaddr_in address;
  if (!BkNetUtils::TcpAddress("127.0.0.1", m_port, &address) || !LoadThread::Initialize())
    return false;
  BkSocketConnector connector(&m_reactor);
  return connector.Connect(m_client.get(), reinterpret_cast<sockaddr*>(&address));
}

bool FarPlayer::OnSlot(std::uint64_t now) {
  if (!m_client) return false;
  m_ready = m_client->Ready();
  m_lost = !m_client->Connected();
  if (m_slot++ % LoadWorker::kSlotsPerMove == 0 && m_client->HasPlayer()) m_client->SendMove(now);
  return true;
}

void FarPlayer::OnLoopEnd() { m_client.reset(); }

void FarPlayer::OpenWindow() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_recording = true;
  m_window.Clear();
  m_answers.clear();
}

LatencyHistogram FarPlayer::CloseWindow() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_recording = false;
  return m_window;
}

std::uint64_t FarPlayer::FirstAnsweredSentFrom(std::uint64_t micros) const {
  std::lock_guard<std::mutex> hold(m_lock);
  for (const auto& answer : m_answers) {
    if (answer.first >= micros) return answer.second;
  }
  return 0;
}

void FarPlayer::OnAnswered(std::uint64_t sentMicros, std::uint64_t answeredMicros) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_recording) return;
  m_window.Record(answeredMicros - sentMicros);
  m_answers.emplace_back(sentMicros, answeredMicros);
}
