#pragma once

#include "BkVector3.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// One client teleporting back and forth between two places as fast as its connection takes the
// requests, reading and dropping whatever the server sends; on a plain socket and a thread of
// its own, so nothing but the kernel paces it.
class FloodClient {
public:
  FloodClient(const BkVector3& first, const BkVector3& second);
  ~FloodClient();
  FloodClient(const FloodClient&) = delete;
  FloodClient& operator=(const FloodClient&) = delete;

  // Connects and asks for the player.
  bool Connect(unsigned short port);
  void Start();
  void Stop();

  // From any thread: move requests written so far; the connection ended under it.
  std::uint64_t Sent() const { return m_sentBytes / m_frameSize; }
  bool Lost() const { return m_lost; }

private:
  void Run();

  std::string m_pattern;  // the two requests, again and again
  std::size_t m_frameSize;
  int m_fd;
  std::atomic<bool> m_stop;
  std::atomic<bool> m_lost;
  std::atomic<std::uint64_t> m_sentBytes;
  std::thread m_thread;
};
