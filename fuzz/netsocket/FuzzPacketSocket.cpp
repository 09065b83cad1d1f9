// The packet socket's receive loop fed arbitrary bytes through a real BkPacketSocket on the
// reactor, from the other end of a stream socket pair, in chunks of a chosen size.
// Input: a flags byte (bit 0: a scrambling routine on the receive side), a chunk-size byte
// (0: everything in one write; never more than 64 writes), then the stream. A model of the frame
// layer predicts what must happen: the frames delivered, in order and intact; the one report
// that ends the connection (bad length, opcode 0, or an exception from the handler), after which
// nothing more arrives; and what the handler echoed back with SendPacket, frame for frame.
#include "BkFuzzCheck.h"
#include "BkIOReactor.h"
#include "BkPacketSocket.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

BkIOReactor g_reactor;
const unsigned kRecvSeed = 0x13572468u;

// The receive-side scrambling used when the input asks for it; the model applies it too.
void FuzzDecrypt(unsigned* seed, unsigned char* data, unsigned len) {
  *seed = *seed * 2654435761u + 1u;
  for (unsigned i = 0; i < len; ++i) data[i] ^= static_cast<unsigned char>(*seed >> (8 * (i % 4)));
}

struct Frame {
  unsigned short opcode;
  std::string body;
  bool operator==(const Frame& o) const { return opcode == o.opcode && body == o.body; }
};

// Opcodes whose handler reads past a short body, or refuses the packet outright.
bool ReadsAnInt(unsigned short opcode) { return opcode % 7 == 0; }
bool Refuses(unsigned short opcode) { return opcode % 11 == 0; }

std::string Framed(const Frame& f) {
  std::string out(4, '\0');
  const unsigned length = static_cast<unsigned>(f.body.size()) + 4;
  out[0] = static_cast<char>(length);
  out[1] = static_cast<char>(length >> 8);
  out[2] = static_cast<char>(f.opcode);
  out[3] = static_cast<char>(f.opcode >> 8);
  return out + f.body;
}

class FuzzSocket : public BkPacketSocket {
public:
  FuzzSocket() : BkPacketSocket(&g_reactor, 4096, 16384) {}

  void OnConnect() override {}
  void OnDisconnect(bool timedOut) override {
    BK_FUZZ_CHECK(!timedOut);
    ++disconnects;
  }
  void OnError(int code, const char* text) override {
    BK_FUZZ_CHECK(code == 0);
    errors.push_back(text);
  }
  void OnPacket(BkPacket* packet) override {
    BK_FUZZ_CHECK(disconnects == 0 && errors.empty());
    Frame f{packet->Opcode(),
            packet->Empty()
                ? std::string()
                : std::string(reinterpret_cast<const char*>(packet->Content()), packet->Size())};
    received.push_back(f);
    if (ReadsAnInt(f.opcode)) (void)packet->ReadType(BkNetDataType<unsigned int>());
    if (Refuses(f.opcode)) throw std::runtime_error("handler refused");
    BK_FUZZ_CHECK(SendPacket(packet));
  }

  int disconnects = 0;
  std::vector<std::string> errors;
  std::vector<Frame> received;
};

// What the frame layer must make of the whole stream.
struct Model {
  std::vector<Frame> delivered;
  std::string echoed;
  std::string error;  // empty when the stream ends without a framing error
};

Model Predict(std::string stream, bool scrambled, unsigned fd) {
  Model m;
  unsigned seed = kRecvSeed;
  size_t pos = 0;
  char text[128];
  while (stream.size() - pos >= 4) {
    auto* p = reinterpret_cast<unsigned char*>(&stream[pos]);
    const unsigned length = p[0] | (p[1] << 8);
    if (length < 4 || length > 49152) {
      std::snprintf(text, sizeof(text), "socket(%urecv invalid packet,packet size is overflow(%u)",
                    fd, length);
      m.error = text;
      break;
    }
    if (length > stream.size() - pos) break;
    if (scrambled) FuzzDecrypt(&seed, p + 2, length - 2);
    const unsigned short opcode = static_cast<unsigned short>(p[2] | (p[3] << 8));
    if (opcode == 0) {
      std::snprintf(text, sizeof(text), "socket(%u) recv invalid packet header.", fd);
      m.error = text;
      break;
    }
    Frame f{opcode, stream.substr(pos + 4, length - 4)};
    m.delivered.push_back(f);
    if (ReadsAnInt(opcode) && f.body.size() < 4) {
      std::snprintf(text, sizeof(text), "socket(%u) packet handler error: read offset:0,4", fd);
      m.error = text;
      break;
    }
    if (Refuses(opcode)) {
      std::snprintf(text, sizeof(text), "socket(%u) packet handler error: handler refused", fd);
      m.error = text;
      break;
    }
    m.echoed += Framed(f);
    pos += length;
  }
  return m;
}

int Pending(int fd) {
  int n = 0;
  BK_FUZZ_CHECK(ioctl(fd, FIONREAD, &n) == 0);
  return n;
}

// Serves the reactor until the socket has taken everything sent or the connection has ended.
void Pump(FuzzSocket& socket, int fd) {
  for (int i = 0; i < 10000; ++i) {
    if (socket.disconnects > 0 || Pending(fd) == 0) return;
    g_reactor.Dispatch(true);
  }
  BK_FUZZ_CHECK(!"the socket stopped reading");
}

std::string Drain(int fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BK_FUZZ_CHECK(g_reactor.Initialize());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool scrambled = data[0] & 1;
  // At most 64 writes, so a large frame does not go out a byte at a time.
  const size_t chunk = data[1] == 0 ? size : std::max<size_t>(data[1], (size + 63) / 64);
  const std::string stream(reinterpret_cast<const char*>(data) + 2, size - 2);

  int fds[2];
  BK_FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
  BK_FUZZ_CHECK(fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0);
  const int peer = fds[1];

  std::string echoed;
  {
    FuzzSocket socket;
    if (scrambled) {
      const BkSocketAuthcrypt routines{nullptr, FuzzDecrypt};
      socket.SetAuthSeed(kRecvSeed, 0);
      socket.EnableAuthcrypt(&routines);
    }
    BK_FUZZ_CHECK(socket.Open(static_cast<unsigned>(fds[0]), 0));
    const Model model = Predict(stream, scrambled, static_cast<unsigned>(fds[0]));

    for (size_t at = 0; at < stream.size() && socket.disconnects == 0; at += chunk) {
      const size_t n = std::min(chunk, stream.size() - at);
      BK_FUZZ_CHECK(send(peer, stream.data() + at, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n));
      Pump(socket, fds[0]);
      echoed += Drain(peer);
    }
    shutdown(peer, SHUT_WR);
    for (int i = 0; i < 10000 && socket.disconnects == 0; ++i) g_reactor.Dispatch(true);
    // Whatever is still queued goes out on later write events.
    for (int i = 0; i < 1000 && echoed.size() < model.echoed.size(); ++i) {
      g_reactor.Dispatch(true);
      echoed += Drain(peer);
    }
    g_reactor.Dispatch(true);
    echoed += Drain(peer);

    BK_FUZZ_CHECK(socket.disconnects == 1);
    BK_FUZZ_CHECK(socket.received == model.delivered);
    BK_FUZZ_CHECK(echoed == model.echoed);
    if (model.error.empty()) {
      BK_FUZZ_CHECK(socket.errors.empty());
    } else {
      BK_FUZZ_CHECK(socket.errors.size() == 1 && socket.errors[0] == model.error);
    }
  }
  close(peer);
  return 0;
}
