#pragma once

#include <netinet/in.h>

#include <functional>

class BkIOReactor;

// A connected TCP pair over 127.0.0.1; both ends blocking. Closes what is still open.
struct LoopbackPair {
  LoopbackPair();
  ~LoopbackPair();
  LoopbackPair(const LoopbackPair&) = delete;
  LoopbackPair& operator=(const LoopbackPair&) = delete;

  // Hands one end over: the pair no longer closes it.
  int TakeServer();
  int TakeClient();

  int server = -1;
  int client = -1;
};

// A listening socket on 127.0.0.1 with an ephemeral port.
struct LoopbackListener {
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int Accept();  // blocking
  sockaddr_in Address() const;

  int fd = -1;
  unsigned short port = 0;
};

sockaddr_in LoopbackAddress(unsigned short port);

// Runs one-pass dispatches until `done` holds or the generous limit (seconds) passes.
bool PumpUntil(BkIOReactor& reactor, const std::function<bool()>& done, double limit = 10.0);

// Reads exactly n bytes from a blocking descriptor; false on end or error.
bool ReadExactly(int fd, void* buf, size_t n);
