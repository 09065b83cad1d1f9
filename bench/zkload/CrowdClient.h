#pragma once

#include "BkPacketSocket.h"
#include "BkVector3.h"

#include <cstdint>
#include <unordered_set>

class CrowdRegistry;

// One member of a crowd: asks for its player once connected, goes to its own place at the
// crowd's spot and stays there, and keeps the set of entities it sees, to tell when it sees
// every other member.
class CrowdClient : public BkPacketSocket {
public:
  CrowdClient(BkIOReactor* reactor, CrowdRegistry* registry, const BkVector3& place);

  // Once every member's id is known, counts the members among what it sees; from then on each
  // report keeps the count. True once it has seen every other member.
  bool Check(std::uint64_t now);

  bool Connected() const { return m_connected; }
  bool HasPlayer() const { return m_id != 0; }
  bool Complete() const { return m_completeMicros != 0; }
  bool Lost() const { return m_lost; }
  // When it sent its player request; 0 before.
  std::uint64_t JoinMicros() const { return m_joinMicros; }
  // When it first saw every other member; 0 before.
  std::uint64_t CompleteMicros() const { return m_completeMicros; }
  // A report about an entity it already saw, or a second player created for it.
  unsigned Faults() const { return m_faults; }

  void OnConnect() override;
  void OnDisconnect(bool timedOut) override;
  void OnError(int code, const char* text) override;
  void OnPacket(BkPacket* packet) override;

private:
  void OnCreated(int id);
  void Saw(int id, bool entered);

  CrowdRegistry* m_registry;
  BkVector3 m_place;
  int m_id;
  bool m_connected;
  bool m_lost;
  std::unordered_set<int> m_seen;
  bool m_counting;  // every member's id was known when m_membersSeen was counted
  unsigned m_membersSeen;
  std::uint64_t m_joinMicros;
  std::uint64_t m_completeMicros;
  unsigned m_faults;
};
