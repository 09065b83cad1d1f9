#pragma once

#include "BkSocket.h"
#include "BkSocketConnector.h"
#include "BkVector3.h"
#include "LoadThread.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CrowdClient;
class CrowdRegistry;

// What the run tells every crowd thread; each acts on it at its next slot.
struct CrowdCommands {
  std::atomic<bool> join{false};
  std::atomic<bool> leave{false};
};

// Head counts and moments of a crowd, or of one thread's share of it.
struct CrowdCounts {
  unsigned players = 0;            // clients that got their player
  unsigned complete = 0;           // clients that have seen every other member
  unsigned lost = 0;               // clients whose connection ended under them
  unsigned faults = 0;             // reports that contradict what a client saw before
  std::uint64_t firstJoin = 0;     // the first player request sent; 0 before
  std::uint64_t lastComplete = 0;  // the last client to see every other member
  std::uint64_t left = 0;          // the first connection dropped on the leave; 0 before
  bool leftAll = false;            // every connection has been dropped

  // Sums up shares, all but leftAll.
  void Add(const CrowdCounts& other);
};

// One load thread's share of a crowd: connects all of it at once when told to join, and drops
// every connection at once when told to leave.
class CrowdWorker : public LoadThread, private ISocketRemover {
public:
  CrowdWorker(CrowdRegistry* registry, const CrowdCommands* commands, std::vector<BkVector3> places,
              unsigned short port);
  ~CrowdWorker() override;

  bool Initialize();
  // From any thread.
  CrowdCounts Read() const;

private:
  bool OnSlot(std::uint64_t now) override;
  void OnLoopEnd() override;
  void JoinAll();
  void LeaveAll(std::uint64_t now);
  void Count(std::uint64_t now);
  void OnRemove(BkSocket* socket) override;

  CrowdRegistry* m_registry;
  const CrowdCommands* m_commands;
  std::vector<BkVector3> m_places;
  unsigned short m_port;
  sockaddr_in m_address;
  BkSocketConnector m_connector;
  std::vector<CrowdClient*> m_clients;  // null once gone
  bool m_joined;
  unsigned m_lost;
  std::uint64_t m_left;
  mutable std::mutex m_lock;
  CrowdCounts m_counts;  // as of the last slot
};
