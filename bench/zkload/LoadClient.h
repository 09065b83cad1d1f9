#pragma once

#include "BkPacket.h"
#include "BkPacketSocket.h"
#include "EchoTracker.h"
#include "LoadStats.h"
#include "RandomWalk.h"

// One simulated player: asks for a player once connected, then walks it on request, and counts
// what the server sends back into its thread's statistics.
class LoadClient : public BkPacketSocket {
public:
  // The height at which the server keeps new players; the walk stays at it.
  static constexpr float kHeight = 25.0f;

  LoadClient(BkIOReactor* reactor, LoadStats* stats, const WalkRegion& region, std::uint64_t seed,
             unsigned slot, unsigned echoCapacity = EchoTracker::kCapacity);

  // One step of the walk, sent as a move request.
  void SendMove(std::uint64_t nowMicros);

  bool Connected() const { return m_connected; }
  bool HasPlayer() const { return m_playerId != 0; }
  // The server has reported the player moving: it is in the world and its reports flow.
  bool Ready() const { return m_ready; }
  // Told of every request a report of the player's own position answers.
  void SetAnswerListener(AnswerListener* listener) { m_answers = listener; }
  unsigned Slot() const { return m_slot; }

  void OnConnect() override;
  void OnDisconnect(bool timedOut) override;
  void OnError(int code, const char* text) override;
  void OnPacket(BkPacket* packet) override;

private:
  void OnOwnMove(BkPacket* packet);
  bool Send(const BkPacket& packet);

  LoadStats* m_stats;
  RandomWalk m_walk;
  EchoTracker m_echoes;
  AnswerListener* m_answers;
  BkPacket m_move;  // reused for every request
  unsigned m_slot;
  bool m_connected;
  int m_playerId;
  bool m_ready;
};
