#pragma once

#include "BkPacketSocket.h"
#include "Loopback.h"
#include "ReactorPump.h"
#include "WireFrames.h"

#include <functional>
#include <string>
#include <vector>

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

// Reads exactly n bytes from a blocking descriptor; false on end or error.
bool ReadExactly(int fd, void* buf, size_t n);

// Makes a descriptor non-blocking, as the acceptor and connector hand them over.
void MakeNonblocking(int fd);

// A packet socket that records what the library tells it.
struct RecordingSocket : BkPacketSocket {
  struct Error {
    int code;
    std::string text;
  };
  struct Packet {
    unsigned short opcode;
    std::string body;
    bool operator==(const Packet& o) const { return opcode == o.opcode && body == o.body; }
  };

  explicit RecordingSocket(BkIOReactor* reactor) : BkPacketSocket(reactor, 4096, 16384) {}

  void OnConnect() override { ++connects; }
  void OnDisconnect(bool timedOut) override {
    ++disconnects;
    lastTimedOut = timedOut;
  }
  void OnError(int code, const char* text) override { errors.push_back({code, text}); }
  void OnPacket(BkPacket* packet) override;

  int connects = 0;
  int disconnects = 0;
  bool lastTimedOut = false;
  std::vector<Error> errors;
  std::vector<Packet> packets;
  std::vector<const BkPacket*> seen;  // the packet object of every call
  std::function<void(BkPacket*)> onPacket;
};

// The kernel's names ("socket:[inode]") of this process's open sockets.
std::vector<std::string> OpenSockets();

// The descriptors of this process's open sockets that were not in `before`; with an empty
// `before`, all of them.
std::vector<int> SocketDescriptorsBeyond(const std::vector<int>& before);

bool IsCloseOnExec(int fd);
