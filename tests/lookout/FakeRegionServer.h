// A stand-in for the region server on an ephemeral loopback port: it takes one client, reads its
// frames on a thread of its own and answers the player request with a scripted set of frames.
#pragma once

#include "BkPacket.h"
#include "Loopback.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class FakeRegionServer {
public:
  // replies: the frames sent after the first request arrives.
  explicit FakeRegionServer(std::vector<BkPacket> replies, bool closeAfterReplies = false);
  ~FakeRegionServer();
  FakeRegionServer(const FakeRegionServer&) = delete;
  FakeRegionServer& operator=(const FakeRegionServer&) = delete;

  unsigned short Port() const { return m_listener.port; }
  // Every frame received so far.
  std::vector<BkPacket> Received();

private:
  void Serve();

  LoopbackListener m_listener;
  std::vector<BkPacket> m_replies;
  bool m_closeAfterReplies;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::vector<BkPacket> m_received;
  std::thread m_thread;
};
