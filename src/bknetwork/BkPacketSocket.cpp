#include "BkPacketSocket.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// The scrambling generator: seed = (seed * kMultiplier + kAddend) mod kModulus, with the product
// and the sum wrapping at 2^32 first. Both ends of a connection must use these same values.
constexpr unsigned int kMultiplier = 1664525u;
constexpr unsigned int kAddend = 1013904223u;
constexpr unsigned int kModulus = 0x7FFFFFFFu;
// Both seeds start here until SetAuthSeed.
constexpr unsigned int kInitialSeed = 0x5EED1E55u;

unsigned int NextSeed(unsigned int* seed) {
  *seed = (*seed * kMultiplier + kAddend) % kModulus;
  return *seed;
}

unsigned char KeyByte(unsigned int key, unsigned int i) {
  return static_cast<unsigned char>(key >> (8 * (i % 4)));
}

// Every output byte is chained to the one before it.
void DefaultAuthEncrypt(unsigned int* seed, unsigned char* data, unsigned int len) {
  unsigned int key = NextSeed(seed);
  unsigned char prev = 0;
  for (unsigned int i = 0; i < len; ++i) {
    prev = static_cast<unsigned char>((data[i] ^ KeyByte(key, i)) + prev);
    data[i] = prev;
  }
}

void DefaultAuthDecrypt(unsigned int* seed, unsigned char* data, unsigned int len) {
  unsigned int key = NextSeed(seed);
  unsigned char prev = 0;
  for (unsigned int i = 0; i < len; ++i) {
    unsigned char c = data[i];
    data[i] = static_cast<unsigned char>((c - prev) ^ KeyByte(key, i));
    prev = c;
  }
}

unsigned short LoadU16(const unsigned char* p) {
  return static_cast<unsigned short>(p[0] | (p[1] << 8));
}

void StoreU16(unsigned char* p, unsigned int v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

BkPacketSocket::BkPacketSocket(BkIOReactor* reactor, unsigned int inSize, unsigned int outSize)
    : BkSocket(reactor, inSize, outSize),
      m_packet(0, 0),
      m_authcrypt{nullptr, nullptr},
      m_recvSeed(kInitialSeed),
      m_sendSeed(kInitialSeed),
      m_id(0) {}

BkPacketSocket::~BkPacketSocket() = default;

// An exception escaping the handler ends the connection like a framing error: it must not unwind
// through the reactor.
bool BkPacketSocket::DeliverPacket() {
  try {
    OnPacket(&m_packet);
    return true;
  } catch (const BkPacketReadError& e) {
    ReportHandlerError(e.What());
  } catch (const std::exception& e) {
    ReportHandlerError(e.what());
  } catch (...) {
    ReportHandlerError("unknown exception");
  }
  return false;
}

void BkPacketSocket::ReportHandlerError(const char* what) {
  char text[160];
  std::snprintf(text, sizeof(text), "socket(%u) packet handler error: %s", GetHandle(), what);
  OnError(0, text);
}

int BkPacketSocket::OnRecv(const unsigned char* data, unsigned int len) {
  unsigned int consumed = 0;
  unsigned int remaining = len;
  char text[96];
  while (remaining >= kHeaderSize) {
    // The input buffer is ours to unscramble in place.
    auto* p = const_cast<unsigned char*>(data) + consumed;
    unsigned int length = LoadU16(p);
    if (length > kMaxFrame || length < kHeaderSize) {
      std::snprintf(text, sizeof(text), "socket(%urecv invalid packet,packet size is overflow(%u)",
                    GetHandle(), length);
      OnError(0, text);
      return -1;
    }
    if (length > remaining) break;
    remaining -= length;
    if (m_authcrypt.decrypt != nullptr) m_authcrypt.decrypt(&m_recvSeed, p + 2, length - 2);
    unsigned short op = LoadU16(p + 2);
    if (op == 0) {
      std::snprintf(text, sizeof(text), "socket(%u) recv invalid packet header.", GetHandle());
      OnError(0, text);
      return -1;
    }
    m_packet.Clear();
    m_packet.SetOpcode(op);
    m_packet.Reserve(length - kHeaderSize);
    if (length > kHeaderSize) m_packet.Append(p + kHeaderSize, length - kHeaderSize);
    if (!DeliverPacket()) return -1;
    consumed += length;
  }
  return static_cast<int>(consumed);
}

bool BkPacketSocket::SendPacket(const BkPacket* packet) {
  if (!IsOpen()) return false;
  if (packet->Opcode() == 0) {
    OnError(0, "Send NetPacket error.opcode==0");
    return false;
  }
  // Bodies the receiving side would refuse are not sent at all.
  if (packet->Size() > kMaxBody) {
    OnError(0, "Send NetPacket error.length of packet is overflow.");
    return false;
  }
  unsigned int length = packet->Size() + kHeaderSize;
  // Framed straight into the output buffer.
  unsigned char* frame = AppendOutput(length);
  if (frame == nullptr) return false;
  StoreU16(frame, length);
  StoreU16(frame + 2, packet->Opcode());
  if (!packet->Empty()) std::memcpy(frame + kHeaderSize, packet->Content(), packet->Size());
  if (m_authcrypt.encrypt != nullptr) m_authcrypt.encrypt(&m_sendSeed, frame + 2, length - 2);
  return true;
}

void BkPacketSocket::WarmForSend() const {
  BkSocket::WarmForSend();
  asm volatile("" : : "r"(m_authcrypt.encrypt));
}

void BkPacketSocket::SetAuthSeed(unsigned int recvSeed, unsigned int sendSeed) {
  m_recvSeed = recvSeed;
  m_sendSeed = sendSeed;
}

void BkPacketSocket::EnableAuthcrypt(const BkSocketAuthcrypt* routines) {
  if (routines != nullptr)
    m_authcrypt = *routines;
  else
    m_authcrypt = BkSocketAuthcrypt{DefaultAuthEncrypt, DefaultAuthDecrypt};
}
