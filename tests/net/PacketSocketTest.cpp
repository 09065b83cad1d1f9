#include "BkIOReactor.h"
#include "BkPacketSocket.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace {

using Packet = RecordingSocket::Packet;

// A packet socket on the server end of a loopback pair; the client end stays raw and blocking.
struct PacketFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(reactor.Initialize());
    MakeNonblocking(pair.server);
    serverFd = pair.server;
    ASSERT_TRUE(socket.Open(static_cast<unsigned int>(pair.TakeServer()), 0));
  }
  void Push(const std::string& bytes) { ASSERT_TRUE(SendAll(pair.client, bytes)); }
  bool WaitPackets(size_t n) {
    return PumpUntil(reactor, [&] { return socket.packets.size() >= n; });
  }
  bool WaitEnd() {
    return PumpUntil(reactor, [&] { return socket.disconnects > 0; });
  }
  std::string Descriptor() const { return std::to_string(serverFd); }

  BkIOReactor reactor;
  LoopbackPair pair;
  RecordingSocket socket{&reactor};
  int serverFd = -1;
};

TEST_F(PacketFixture, SeveralFramesInOneReadArriveInOrderOnOnePacket) {
  Push(Frame(1, "a") + Frame(2, "") + Frame(3, std::string(300, 'z')));
  ASSERT_TRUE(WaitPackets(3));
  EXPECT_EQ(socket.packets[0], (Packet{1, "a"}));
  EXPECT_EQ(socket.packets[1], (Packet{2, ""}));
  EXPECT_EQ(socket.packets[2], (Packet{3, std::string(300, 'z')}));
  EXPECT_EQ(socket.seen[0], socket.seen[1]);
  EXPECT_EQ(socket.seen[1], socket.seen[2]);
  EXPECT_TRUE(socket.errors.empty());
}

TEST_F(PacketFixture, FrameCutAcrossReadsIsDeliveredOnceComplete) {
  std::string frame = Frame(30012, "split body");
  for (size_t i = 0; i < frame.size(); ++i) {
    Push(frame.substr(i, 1));  // also cuts inside the 4-byte header
    for (int k = 0; k < 5; ++k) reactor.Dispatch(true);
    if (i + 1 < frame.size()) {
      ASSERT_TRUE(socket.packets.empty()) << "after byte " << i;
    }
  }
  ASSERT_TRUE(WaitPackets(1));
  EXPECT_EQ(socket.packets[0], (Packet{30012, "split body"}));
  EXPECT_EQ(socket.packets.size(), 1u);
}

TEST(PacketSocketFrame, ReceiveLoopReturnsTheBytesOfCompleteFrames) {
  BkIOReactor reactor;
  RecordingSocket s(&reactor);
  std::string bytes = Frame(5, "abc") + Frame(6, "de") + Frame(7, "partial").substr(0, 6);
  EXPECT_EQ(s.OnRecv(reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned int>(bytes.size())),
            7 + 6);
  EXPECT_EQ(s.packets.size(), 2u);
  EXPECT_EQ(s.OnRecv(reinterpret_cast<const unsigned char*>(bytes.data()), 3), 0);
}

TEST(PacketSocketFrame, LengthLimitsOnReceive) {
  struct Case {
    unsigned int length;
    bool accepted;
  };
  for (Case c : {Case{0, false}, Case{3, false}, Case{4, true}, Case{49152, true},
                 Case{49153, false}, Case{65535, false}}) {
    SCOPED_TRACE(c.length);
    BkIOReactor reactor;
    RecordingSocket s(&reactor);
    std::string bytes =
        FrameWithLength(c.length, 9, std::string(c.length > 4 ? c.length - 4 : 0, 'b'));
    int r = s.OnRecv(reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned int>(bytes.size()));
    if (c.accepted) {
      EXPECT_EQ(r, static_cast<int>(c.length));
      ASSERT_EQ(s.packets.size(), 1u);
      EXPECT_EQ(s.packets[0].body.size(), c.length - 4);
      EXPECT_TRUE(s.errors.empty());
    } else {
      EXPECT_EQ(r, -1);
      EXPECT_TRUE(s.packets.empty());
      ASSERT_EQ(s.errors.size(), 1u);
      EXPECT_EQ(s.errors[0].code, 0);
      EXPECT_EQ(s.errors[0].text, "socket(4294967295recv invalid packet,packet size is overflow(" +
                                      std::to_string(c.length) + ")");
    }
  }
}

TEST_F(PacketFixture, OversizedLengthEndsTheConnectionWithTheDescriptorInTheText) {
  Push(Frame(1, "ok") + FrameWithLength(3, 1, ""));
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(socket.packets.size(), 1u);
  ASSERT_EQ(socket.errors.size(), 1u);
  EXPECT_EQ(socket.errors[0].text,
            "socket(" + Descriptor() + "recv invalid packet,packet size is overflow(3)");
  EXPECT_FALSE(socket.lastTimedOut);
}

TEST_F(PacketFixture, OpcodeZeroEndsTheConnectionAfterEarlierFrames) {
  Push(Frame(1, "first") + Frame(0, "bad") + Frame(2, "never"));
  ASSERT_TRUE(WaitEnd());
  ASSERT_EQ(socket.packets.size(), 1u);
  EXPECT_EQ(socket.packets[0], (Packet{1, "first"}));
  ASSERT_EQ(socket.errors.size(), 1u);
  EXPECT_EQ(socket.errors[0].code, 0);
  EXPECT_EQ(socket.errors[0].text, "socket(" + Descriptor() + ") recv invalid packet header.");
}

TEST_F(PacketFixture, EscapingExceptionEndsOnlyThatConnection) {
  socket.onPacket = [](BkPacket* p) {
    if (p->Opcode() == 2) p->ReadType(BkNetDataType<int>());  // empty body: throws
    if (p->Opcode() == 3) throw std::runtime_error("handler gave up");
  };
  Push(Frame(1, "") + Frame(2, "") + Frame(1, "never"));
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(socket.packets.size(), 2u);
  ASSERT_EQ(socket.errors.size(), 1u);
  EXPECT_EQ(socket.errors[0].text,
            "socket(" + Descriptor() + ") packet handler error: read offset:0,4");

  BkIOReactor reactor2;
  ASSERT_TRUE(reactor2.Initialize());
  RecordingSocket s(&reactor2);
  s.onPacket = socket.onPacket;
  std::string bytes = Frame(3, "");
  EXPECT_EQ(s.OnRecv(reinterpret_cast<const unsigned char*>(bytes.data()), 4), -1);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0].text, "socket(4294967295) packet handler error: handler gave up");
}

TEST_F(PacketFixture, SendPacketFramesAndChecksInOrder) {
  BkPacket p(30015);
  p.AppendType(7);
  p.AppendType("hi");
  ASSERT_TRUE(socket.SendPacket(&p));
  ASSERT_TRUE(reactor.Dispatch(true));
  std::string expected = Frame(30015, std::string("\x07\0\0\0hi\0", 7));
  std::string got(expected.size(), '\0');
  ASSERT_TRUE(ReadExactly(pair.client, &got[0], got.size()));
  EXPECT_EQ(got, expected);

  BkPacket zero(0);
  zero.AppendType(1);
  EXPECT_FALSE(socket.SendPacket(&zero));
  ASSERT_EQ(socket.errors.size(), 1u);
  EXPECT_EQ(socket.errors[0].text, "Send NetPacket error.opcode==0");

  RecordingSocket closed(&reactor);
  EXPECT_FALSE(closed.SendPacket(&zero));
  EXPECT_TRUE(closed.errors.empty());
}

// Bodies that no receiver would take are refused at the sender.
TEST_F(PacketFixture, BodyLimitOnSend) {
  struct Case {
    unsigned int body;
    bool sent;
  };
  for (Case c : {Case{49148, true}, Case{49149, false}, Case{49152, false}, Case{60000, false}}) {
    SCOPED_TRACE(c.body);
    socket.errors.clear();
    BkPacket p(4);
    std::string body(c.body, 'q');
    p.Append(reinterpret_cast<const unsigned char*>(body.data()), c.body);
    EXPECT_EQ(socket.SendPacket(&p), c.sent);
    if (c.sent) {
      EXPECT_TRUE(socket.errors.empty());
      std::string got(c.body + 4, '\0');
      ASSERT_TRUE(PumpUntil(reactor, [&] {
        return recv(pair.client, &got[0], got.size(), MSG_PEEK | MSG_DONTWAIT) ==
               static_cast<ssize_t>(got.size());
      }));
      ASSERT_TRUE(ReadExactly(pair.client, &got[0], got.size()));
      EXPECT_EQ(got, Frame(4, body));
    } else {
      ASSERT_EQ(socket.errors.size(), 1u);
      EXPECT_EQ(socket.errors[0].text, "Send NetPacket error.length of packet is overflow.");
    }
  }
}

TEST(PacketSocketId, StartsAtZero) {
  BkIOReactor reactor;
  RecordingSocket s(&reactor);
  EXPECT_EQ(s.GetID(), 0u);
  s.SetID(0x123456789ULL);
  EXPECT_EQ(s.GetID(), 0x123456789ULL);
}

// Two packet sockets joined over loopback.
struct PacketPair : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(reactor.Initialize());
    MakeNonblocking(pair.server);
    MakeNonblocking(pair.client);
    ASSERT_TRUE(a.Open(static_cast<unsigned int>(pair.TakeServer()), 0));
    ASSERT_TRUE(b.Open(static_cast<unsigned int>(pair.TakeClient()), 0));
  }
  std::vector<Packet> SendFromAToB(int count) {
    std::vector<Packet> sent;
    for (int i = 0; i < count; ++i) {
      BkPacket p(static_cast<unsigned short>(100 + i));
      p.AppendType(i);
      p.AppendType("scrambled text");
      EXPECT_TRUE(a.SendPacket(&p));
      sent.push_back(
          {p.Opcode(), std::string(reinterpret_cast<const char*>(p.Content()), p.Size())});
    }
    PumpUntil(
        reactor,
        [&] {
          return b.packets.size() + b.disconnects >= static_cast<size_t>(count) ||
                 b.disconnects > 0;
        },
        3.0);
    return sent;
  }

  BkIOReactor reactor;
  LoopbackPair pair;
  RecordingSocket a{&reactor}, b{&reactor};
};

TEST_F(PacketPair, ScramblingOnBothEndsDeliversIntact) {
  a.EnableAuthcrypt(nullptr);
  b.EnableAuthcrypt(nullptr);
  a.SetAuthSeed(11, 22);
  b.SetAuthSeed(22, 11);
  std::vector<Packet> sent = SendFromAToB(5);
  ASSERT_EQ(b.packets.size(), 5u);
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(b.packets[i], sent[i]) << i;
  EXPECT_TRUE(b.errors.empty());
}

TEST_F(PacketPair, ScramblingOnOneEndGarblesWhatTheOtherReceives) {
  a.EnableAuthcrypt(nullptr);
  std::vector<Packet> sent = SendFromAToB(3);
  ASSERT_FALSE(b.packets.empty());
  for (size_t i = 0; i < b.packets.size(); ++i) EXPECT_FALSE(b.packets[i] == sent[i]) << i;
}

// The default scrambling as the wire format describes it, worked out here and not taken from the
// library, so that both ends of a connection agree byte for byte and not only with themselves.
// One seed step per frame, then everything after the length field chained to the byte before.
std::string Scramble(std::string frame, unsigned int* seed) {
  *seed = (*seed * 1664525u + 1013904223u) % 0x7FFFFFFFu;
  unsigned char prev = 0;
  for (size_t i = 2; i < frame.size(); ++i) {
    const auto key = static_cast<unsigned char>(*seed >> (8 * ((i - 2) % 4)));
    prev = static_cast<unsigned char>((static_cast<unsigned char>(frame[i]) ^ key) + prev);
    frame[i] = static_cast<char>(prev);
  }
  return frame;
}

const unsigned int kInitialSeed = 0x5EED1E55u;
const std::string kBody("\x01\x02\x03\x04\x05", 5);

TEST(PacketSocketScramble, TheReckoningHereMatchesKnownBytes) {
  unsigned int seed = kInitialSeed;
  EXPECT_EQ(Scramble(Frame(30013, kBody), &seed),
            std::string("\x09\x00\x8d\xbb\x98\x14\xc7\x26\xff", 9));
  EXPECT_EQ(seed, 0x7EDC5BB0u);
  EXPECT_EQ(Scramble(Frame(30013, kBody), &seed),
            std::string("\x09\x00\x72\x40\x96\x02\x4e\x0d\x5f", 9));
}

// Each direction keeps its own seed: the send seed scrambles what goes out, the receive seed
// unscrambles what comes in, both starting at the library's initial value.
TEST_F(PacketFixture, DefaultScramblingGivesTheKnownWireBytes) {
  struct Case {
    const char* name;
    bool setSeeds;
    unsigned int recvSeed, sendSeed;
  };
  for (Case c : {Case{"initial seeds", false, kInitialSeed, kInitialSeed},
                 Case{"seeds set", true, 0x01020304u, 0xA0B0C0D0u}}) {
    SCOPED_TRACE(c.name);
    LoopbackPair link;
    MakeNonblocking(link.server);
    RecordingSocket s(&reactor);
    ASSERT_TRUE(s.Open(static_cast<unsigned int>(link.TakeServer()), 0));
    s.EnableAuthcrypt(nullptr);
    if (c.setSeeds) s.SetAuthSeed(c.recvSeed, c.sendSeed);

    BkPacket p(30013);
    p.Append(reinterpret_cast<const unsigned char*>(kBody.data()), 5);
    unsigned int seed = c.sendSeed;
    std::string expected = Scramble(Frame(30013, kBody), &seed);
    expected += Scramble(Frame(30013, kBody), &seed);
    ASSERT_TRUE(s.SendPacket(&p));
    ASSERT_TRUE(s.SendPacket(&p));
    ASSERT_TRUE(reactor.Dispatch(true));
    std::string wire(expected.size(), '\0');
    ASSERT_TRUE(ReadExactly(link.client, &wire[0], wire.size()));
    EXPECT_EQ(wire, expected);

    seed = c.recvSeed;
    std::string incoming = Scramble(Frame(7, "in"), &seed);
    incoming += Scramble(Frame(8, kBody), &seed);
    ASSERT_TRUE(SendAll(link.client, incoming));
    ASSERT_TRUE(PumpUntil(reactor, [&] { return s.packets.size() == 2; }));
    EXPECT_EQ(s.packets[0], (Packet{7, "in"}));
    EXPECT_EQ(s.packets[1], (Packet{8, kBody}));
    EXPECT_TRUE(s.errors.empty());
  }
}

TEST(PacketSocketScramble, LengthTravelsPlainAndTheRestDoesNot) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  LoopbackPair pair;
  MakeNonblocking(pair.server);
  RecordingSocket s(&reactor);
  ASSERT_TRUE(s.Open(static_cast<unsigned int>(pair.TakeServer()), 0));
  s.EnableAuthcrypt(nullptr);
  BkPacket p(30013);
  p.AppendType("same body twice");
  ASSERT_TRUE(s.SendPacket(&p));
  ASSERT_TRUE(s.SendPacket(&p));
  ASSERT_TRUE(reactor.Dispatch(true));
  std::string plain = Frame(30013, std::string("same body twice", 16));
  std::string wire(plain.size() * 2, '\0');
  ASSERT_TRUE(ReadExactly(pair.client, &wire[0], wire.size()));
  std::string first = wire.substr(0, plain.size()), second = wire.substr(plain.size());
  EXPECT_EQ(first.substr(0, 2), plain.substr(0, 2));
  EXPECT_EQ(second.substr(0, 2), plain.substr(0, 2));
  EXPECT_NE(first.substr(2), plain.substr(2));
  EXPECT_NE(first.substr(2), second.substr(2));  // the seed advanced between frames
}

}  // namespace
