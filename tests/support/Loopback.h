#pragma once

#include <netinet/in.h>

#include <string>

// An IPv4 address; `host` in host byte order (INADDR_ANY, INADDR_LOOPBACK).
sockaddr_in Ipv4Address(in_addr_t host, unsigned short port);
// 127.0.0.1 at `port`.
sockaddr_in LoopbackAddress(unsigned short port);

// A blocking socket listening on 127.0.0.1 at an ephemeral port; throws when there is none.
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

// Writes all of `bytes` to a connected socket; false once the peer has ended the connection.
bool SendAll(int fd, const std::string& bytes);
