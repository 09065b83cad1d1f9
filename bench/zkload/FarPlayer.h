#pragma once

#include "EchoTracker.h"
#include "LatencyHistogram.h"
#include "LoadStats.h"
#include "LoadThread.h"
#include "RandomWalk.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class LoadClient;

// One player far from everything else, walking at ten moves a second on a thread of its own,
// so that what it waits for its moves to come back is the server's doing. A request's wait ends
// with the first report of its own position that carries it or a later request.
class FarPlayer : public LoadThread, private AnswerListener {
public:
  FarPlayer(const WalkRegion& region, std::uint64_t seed, unsigned short port);
  ~FarPlayer() override;

  // Connects and asks for the player.
  bool Initialize();

  // From any thread: its moves come back; its connection ended under it.
  bool Ready() const { return m_ready; }
  bool Lost() const { return m_lost; }
  // Collects the waits of the requests answered from now on, and hands them over at the close.
  void OpenWindow();
  LatencyHistogram CloseWindow();
  // When the first request sent at or after `micros` was answered, counting requests sent since
  // the last OpenWindow; 0 while none has been.
  std::uint64_t FirstAnsweredSentFrom(std::uint64_t micros) const;

private:
  bool OnSlot(std::uint64_t now) override;
  void OnLoopEnd() override;
  void OnAnswered(std::uint64_t sentMicros, std::uint64_t answeredMicros) override;

  unsigned short m_port;
  LoadStats m_stats;
  std::unique_ptr<LoadClient> m_client;
  unsigned m_slot;
  std::atomic<bool> m_ready;
  std::atomic<bool> m_lost;
  mutable std::mutex m_lock;
  bool m_recording;
  LatencyHistogram m_window;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> m_answers;  // sent, answered
};
