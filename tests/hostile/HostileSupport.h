#pragma once

#include "WireFrames.h"

#include <sys/types.h>

#include <string>
#include <vector>

// A plain blocking TCP client on 127.0.0.1 that sends whatever bytes a case wants, framed or not.
class RawClient {
public:
  RawClient() = default;
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // A small receive buffer makes a client that never reads fill up quickly.
  bool Connect(unsigned short port, int receiveBuffer = 0);
  // False once the server has ended the connection.
  bool Send(const std::string& bytes);
  // Drops the connection; with reset, with an RST instead of a clean end.
  void Close(bool reset = false);
  // True when the server ends the connection within `seconds` (whatever it sent first is read).
  bool WaitForEnd(double seconds);
  // Whatever arrives within `seconds`.
  std::string Receive(double seconds);

private:
  // Reads into `out` for up to `seconds`; true as soon as the server has ended the connection.
  bool ReadFor(double seconds, std::string* out);

  int m_fd = -1;
};

// A movement-state block with all four bits.
std::string FullBlock(float x, float y, float z, float dx, float dy, float dz);

// What a running process holds: resident memory and open descriptors.
struct Usage {
  long rssKiB = -1;
  int descriptors = -1;
};
Usage UsageOf(pid_t pid);
