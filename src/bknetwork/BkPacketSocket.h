#pragma once

#include "BkNetExport.h"
#include "BkPacket.h"
#include "BkSocket.h"

// Scrambles len bytes in place; may advance the seed it is given.
typedef void (*AuthcryptFunc)(unsigned int* seed, unsigned char* data, unsigned int len);

struct BkSocketAuthcrypt {
  AuthcryptFunc encrypt;  // applied to every frame sent
  AuthcryptFunc decrypt;  // applied to every frame received
};

// A socket that carries length-prefixed frames: uint16 length (header included), uint16 opcode,
// body. With scrambling on, everything after the length field is scrambled.
class BK_NET_API BkPacketSocket : public BkSocket {
public:
  // Frame limits: a frame is 4 to 49152 bytes, so the largest body that can arrive is 49148.
  static constexpr unsigned int kHeaderSize = 4;
  static constexpr unsigned int kMaxFrame = 49152;
  static constexpr unsigned int kMaxBody = kMaxFrame - kHeaderSize;

  BkPacketSocket(BkIOReactor* reactor, unsigned int inSize, unsigned int outSize);
  ~BkPacketSocket() override;

  int OnRecv(const unsigned char* data, unsigned int len) override;
  // One received frame; the packet and what is read from it are valid only during the call.
  virtual void OnPacket(BkPacket* packet) = 0;

  bool SendPacket(const BkPacket* packet);
  // The socket's WarmForSend, and the scrambling hook SendPacket reads, which lies further on.
  void WarmForSend() const;

  void SetAuthSeed(unsigned int recvSeed, unsigned int sendSeed);
  // Null installs the library's default pair. Once on, scrambling stays on.
  void EnableAuthcrypt(const BkSocketAuthcrypt* routines);

  unsigned long long GetID() const { return m_id; }
  void SetID(unsigned long long id) { m_id = id; }

private:
  bool DeliverPacket();
  void ReportHandlerError(const char* what);

  BkPacket m_packet;
  BkSocketAuthcrypt m_authcrypt;
  unsigned int m_recvSeed;
  unsigned int m_sendSeed;
  unsigned long long m_id;
};
