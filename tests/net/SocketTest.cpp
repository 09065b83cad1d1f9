/*
 * Drives a BkSocket over a real loopback connection and checks what it reports, sends and keeps.
 * ByteSocket records its callbacks, and SocketFixture gives each test a reactor, a connected pair
 * and one heap-allocated socket. A test typically hands the server descriptor to the socket,
 * writes to or closes the client end, pumps the reactor until a recorded condition holds, and then
 * inspects the records. Socket and peer are served from the same thread, so a wait for the socket
 * has to go through the reactor.
 */
#include "BkIOReactor.h"
#include "BkSocket.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A byte socket whose OnRecv consumes what the test tells it to.
struct ByteSocket : BkSocket {
  explicit ByteSocket(BkIOReactor* reactor, unsigned int outSize = 16384)
      : BkSocket(reactor, 4096, outSize) {}
  void OnConnect() override { ++connects; }
  // The delete has to stay last: it ends this object's life, so no member may be read after it.
  // The sink is bumped before it and lives outside the socket.
  void OnDisconnect(bool timedOut) override {
    ++disconnects;
    lastTimedOut = timedOut;
    if (sink != nullptr) ++*sink;
    if (deleteOnDisconnect) delete this;
  }
  void OnError(int code, const char* text) override { errors.push_back({code, text}); }
  // Records the whole range offered, so bytes left unconsumed show up again in the next entry.
  // With consume = {10, 0}, a 25-byte offer returns 10, the 15-byte offer after it returns 0, and
  // the third call takes everything.
  int OnRecv(const unsigned char* data, unsigned int len) override {
    calls.emplace_back(reinterpret_cast<const char*>(data), len);
    if (consume.empty()) return static_cast<int>(len);
    int n = consume.front();
    consume.erase(consume.begin());
    return n;
  }

  int connects = 0;
  int disconnects = 0;
  bool lastTimedOut = false;
  std::vector<RecordingSocket::Error> errors;
  std::vector<std::string> calls;
  std::vector<int> consume;         // results of the next OnRecv calls; then everything
  int* sink = nullptr;              // also counts disconnects, readable after the socket is gone
  bool deleteOnDisconnect = false;  // an owner that destroys the socket as soon as it ends
};

struct SocketFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(reactor.Initialize());
    MakeNonblocking(pair.server);
    socket = new ByteSocket(&reactor);
  }
  // Runs before the fixture's members are destroyed, so the socket goes while its reactor still
  // exists. A test that destroys the socket itself must set the pointer to null, or it is deleted
  // twice.
  void TearDown() override { delete socket; }
  // Gives the pair's server descriptor to the socket, so it can be used once per test. The timeout
  // is in seconds.
  bool OpenServer(unsigned int timeout = 0) {
    return socket->Open(static_cast<unsigned int>(pair.TakeServer()), timeout);
  }

  BkIOReactor reactor;
  LoopbackPair pair;
  ByteSocket* socket = nullptr;
};

TEST_F(SocketFixture, OpenRefusesInvalidAndSecondDescriptor) {
  EXPECT_FALSE(socket->Open(INVALID_SOCKET, 0));
  EXPECT_FALSE(socket->IsOpen());
  EXPECT_EQ(socket->connects, 0);
  int fd = pair.server;
  ASSERT_TRUE(OpenServer());
  EXPECT_EQ(socket->connects, 1);
  EXPECT_EQ(socket->GetHandle(), static_cast<unsigned int>(fd));
  // This descriptor is valid; it is refused because one is already open. The first handle stays
  // and OnConnect does not run again.
  EXPECT_FALSE(socket->Open(static_cast<unsigned int>(pair.client), 0));
  EXPECT_EQ(socket->GetHandle(), static_cast<unsigned int>(fd));
  EXPECT_EQ(socket->connects, 1);
}

TEST_F(SocketFixture, PartlyConsumedInputIsOfferedAgain) {
  ASSERT_TRUE(OpenServer());
  // Taking 10 of 25 bytes brings an immediate second call with the other 15. Taking 0 then means
  // "wait for more": the same 15 bytes come back only once new input arrives, as 15 + 3 = 18
  // bytes.
  socket->consume = {10, 0};
  ASSERT_TRUE(SendAll(pair.client, std::string(25, 'x')));
  ASSERT_TRUE(PumpUntil(reactor, [&] { return socket->calls.size() == 2; }));
  EXPECT_EQ(socket->calls[0].size(), 25u);
  EXPECT_EQ(socket->calls[1].size(), 15u);  // at once, with what was left
  ASSERT_TRUE(SendAll(pair.client, "new"));
  ASSERT_TRUE(PumpUntil(reactor, [&] { return socket->calls.size() == 3; }));
  EXPECT_EQ(socket->calls[2], std::string(15, 'x') + "new");
}

TEST_F(SocketFixture, NegativeOnRecvEndsTheConnection) {
  ASSERT_TRUE(OpenServer());
  // A negative result is the handler's own decision to end, so it counts neither as an error nor
  // as a time-out.
  socket->consume = {-1};
  ASSERT_TRUE(SendAll(pair.client, "abc"));
  ASSERT_TRUE(PumpUntil(reactor, [&] { return socket->disconnects == 1; }));
  EXPECT_FALSE(socket->lastTimedOut);
  EXPECT_TRUE(socket->errors.empty());
}

TEST_F(SocketFixture, PeerCloseAndResetEndQuietly) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "close");
    LoopbackPair other;
    MakeNonblocking(other.server);
    // A new socket per round starts its counters at zero, and its destructor closes the descriptor
    // that is still open after the disconnect.
    ByteSocket s(&reactor);
    ASSERT_TRUE(s.Open(static_cast<unsigned int>(other.TakeServer()), 0));
    if (reset) {
      // Lingering switched on with a time of zero makes close() send a reset instead of an orderly
      // end, so the socket's read fails rather than finding end of file.
      linger lg{1, 0};
      setsockopt(other.client, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
    }
    close(other.TakeClient());
    ASSERT_TRUE(PumpUntil(reactor, [&] { return s.disconnects == 1; }));
    PumpUntil(
        reactor, [] { return false; }, 0.2);  // the socket stays open: told once
    EXPECT_EQ(s.disconnects, 1);
    EXPECT_FALSE(s.lastTimedOut);
    EXPECT_TRUE(s.errors.empty());
  }
}

TEST_F(SocketFixture, IdleTimeoutEndsAQuietConnectionOnly) {
  ASSERT_TRUE(OpenServer(2));
  // Incoming data every 300 ms restarts the 2 s time-out; outgoing data does not count.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(SendAll(pair.client, "k"));
    ASSERT_TRUE(socket->SendBuffer(reinterpret_cast<const unsigned char*>("o"), 1));
    PumpUntil(
        reactor, [] { return false; }, 0.3);
    ASSERT_EQ(socket->disconnects, 0) << "after " << i;
  }
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(socket->SendBuffer(reinterpret_cast<const unsigned char*>("o"), 1));
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil(reactor, [&] { return socket->disconnects == 1; }));
  EXPECT_TRUE(socket->lastTimedOut);
  // The loop takes 6 * 0.3 = 1.8 s and its last input comes at about 1.5 s, so the time-out is due
  // at about 3.5 s, some 1.7 s after start. Had input not restarted it, it would have come at 2 s,
  // only 0.2 s after start.
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST_F(SocketFixture, InputThatCameInTimeIsReadEvenWhenServedAfterTheTimeOut) {
  ASSERT_TRUE(OpenServer(1));
  ASSERT_TRUE(SendAll(pair.client, "k"));
  // The loop was busy until the time-out had passed: it sees the input and the time-out at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  // Either event ends the pump, so a time-out served ahead of the input shows up as a disconnect
  // with no recorded call.
  ASSERT_TRUE(
      PumpUntil(reactor, [&] { return !socket->calls.empty() || socket->disconnects > 0; }));
  EXPECT_EQ(socket->calls, std::vector<std::string>{"k"});
  EXPECT_EQ(socket->disconnects, 0);
}

TEST_F(SocketFixture, QueuedOutputGoesOutTogether) {
  ASSERT_TRUE(OpenServer());
  std::string a(100, 'a'), b(200, 'b');
  ASSERT_TRUE(socket->SendBuffer(reinterpret_cast<const unsigned char*>(a.data()), 100));
  ASSERT_TRUE(socket->SendBuffer(reinterpret_cast<const unsigned char*>(b.data()), 200));
  // One pass has to carry both blocks: the 300 bytes are read below without another Dispatch.
  ASSERT_TRUE(reactor.Dispatch(true));
  char got[300];
  ASSERT_TRUE(ReadExactly(pair.client, got, 300));
  EXPECT_EQ(std::string(got, 300), a + b);
}

// Before Open, a zero-length send is refused too, although it succeeds on an open socket. The
// refusal shows in the result alone, without an OnError call.
TEST_F(SocketFixture, ClosedSocketQueuesNothing) {
  EXPECT_FALSE(socket->SendBuffer(reinterpret_cast<const unsigned char*>("x"), 1));
  EXPECT_FALSE(socket->SendBuffer(nullptr, 0));
  EXPECT_TRUE(socket->errors.empty());
}

// Also on an output buffer that has no block yet.
TEST_F(SocketFixture, SendingNothingSucceedsAndChangesNothing) {
  ByteSocket s(&reactor, 0);
  ASSERT_TRUE(s.Open(static_cast<unsigned int>(pair.TakeServer()), 0));
  EXPECT_TRUE(s.SendBuffer(nullptr, 0));
  EXPECT_TRUE(s.errors.empty());
  ASSERT_TRUE(s.SendBuffer(reinterpret_cast<const unsigned char*>("after"), 5));
  ASSERT_TRUE(reactor.Dispatch(true));
  char got[5];
  ASSERT_TRUE(ReadExactly(pair.client, got, 5));  // still connected, nothing sent before
  EXPECT_EQ(std::string(got, 5), "after");
  EXPECT_EQ(s.disconnects, 0);
}

TEST_F(SocketFixture, AddressCopies) {
  sockaddr_in in = LoopbackAddress(1234);
  socket->SetAddress(reinterpret_cast<sockaddr*>(&in));
  ASSERT_NE(socket->GetAddress(), nullptr);
  EXPECT_NE(socket->GetAddress(), reinterpret_cast<sockaddr*>(&in));
  EXPECT_EQ(std::memcmp(socket->GetAddress(), &in, sizeof(in)), 0);
  sockaddr_in6 in6{};
  in6.sin6_family = AF_INET6;
  in6.sin6_port = htons(7);
  // A sockaddr_in6 is larger than the sockaddr named by the parameter type. The size copied has to
  // follow the family, or the comparison of the full structure fails.
  socket->SetAddress(reinterpret_cast<sockaddr*>(&in6));
  EXPECT_EQ(std::memcmp(socket->GetAddress(), &in6, sizeof(in6)), 0);
  sockaddr other{};
  other.sa_family = AF_UNIX;
  // An address of another family clears the stored one instead of leaving the IPv6 address in
  // place.
  socket->SetAddress(&other);
  EXPECT_EQ(socket->GetAddress(), nullptr);
  // Stored again so that the null below has something to clear.
  socket->SetAddress(reinterpret_cast<sockaddr*>(&in));
  socket->SetAddress(nullptr);
  EXPECT_EQ(socket->GetAddress(), nullptr);
}

// The disconnect is only a notification here: the descriptor stays open and output is still
// accepted until the socket is destroyed, which TearDown does.
TEST_F(SocketFixture, EndedSocketWithoutRemoverStaysOpen) {
  ASSERT_TRUE(OpenServer());
  close(pair.TakeClient());
  ASSERT_TRUE(PumpUntil(reactor, [&] { return socket->disconnects == 1; }));
  EXPECT_TRUE(socket->IsOpen());
  EXPECT_TRUE(socket->SendBuffer(reinterpret_cast<const unsigned char*>("x"), 1));
}

TEST_F(SocketFixture, DestroyingAnOpenSocketClosesItSilently) {
  int disconnects = 0;
  socket->sink = &disconnects;
  ASSERT_TRUE(OpenServer());
  delete socket;
  socket = nullptr;
  EXPECT_EQ(disconnects, 0);
  char c;
  EXPECT_EQ(recv(pair.client, &c, 1, 0), 0);  // the descriptor was closed
}

TEST_F(SocketFixture, SocketDestroyedByItsOwnerInOnDisconnectIsNotTouchedAfterwards) {
  int disconnects = 0;
  socket->sink = &disconnects;
  socket->deleteOnDisconnect = true;
  ASSERT_TRUE(OpenServer());
  close(pair.TakeClient());
  // The condition reads the local counter because the socket is already freed when it becomes
  // true; socket->disconnects would be a read of freed memory.
  ASSERT_TRUE(PumpUntil(reactor, [&] { return disconnects == 1; }));
  socket = nullptr;
}

// The peer reads nothing, so the system's buffers fill first, then the socket's own queue grows to
// the 64 KiB limit, and the next chunk is refused. The refusal only marks the connection as
// ending; OnDisconnect comes later, from the reactor.
TEST_F(SocketFixture, OutputCeilingEndsTheConnectionThroughTheClosepath) {
  EXPECT_EQ(socket->GetOutputLimit(), 8u << 20);
  ASSERT_TRUE(OpenServer());
  socket->SetOutputLimit(64 << 10);
  std::string chunk(4096, 'c');
  const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
  size_t accepted = 0;
  bool refused = false;
  // The bound of 100000 chunks, about 400 MB, makes the test fail rather than run on if the limit
  // never takes effect.
  for (int i = 0; i < 100000 && !refused; ++i) {
    refused = !socket->SendBuffer(bytes, 4096);
    if (refused) break;
    accepted += 4096;
    reactor.Dispatch(true);
  }
  ASSERT_TRUE(refused);
  ASSERT_EQ(socket->errors.size(), 1u);
  EXPECT_EQ(socket->errors[0].code, 10055);
  EXPECT_EQ(socket->errors[0].text, "Socket add send buffuer error.");
  EXPECT_EQ(socket->disconnects, 0);  // nothing is torn down inside the send call
  EXPECT_TRUE(socket->IsOpen());
  // The connection is ending: later sends fail without another report, even small ones.
  ASSERT_TRUE(PumpUntil(reactor, [&] {
    // Checked at each poll until the end. Even the empty send fails now, unlike on a connection
    // that is not ending.
    EXPECT_FALSE(socket->SendBuffer(bytes, 1));
    EXPECT_FALSE(socket->SendBuffer(bytes, 0));
    return socket->disconnects == 1;
  }));
  EXPECT_EQ(socket->errors.size(), 1u);
  EXPECT_FALSE(socket->lastTimedOut);
  // Accepted bytes can sit in three places: the socket's queue, the sender's system buffer and the
  // receiver's. The sum of their sizes is therefore the ceiling. The sizes are read after the run
  // because the system may enlarge these buffers while data flows.
  int sndbuf = 0, rcvbuf = 0;
  socklen_t len = sizeof(int);
  getsockopt(static_cast<int>(socket->GetHandle()), SOL_SOCKET, SO_SNDBUF, &sndbuf, &len);
  getsockopt(pair.client, SOL_SOCKET, SO_RCVBUF, &rcvbuf, &len);
  EXPECT_LE(accepted, (64u << 10) + static_cast<size_t>(sndbuf) + static_cast<size_t>(rcvbuf));
}

// Fills the peer's window through the descriptor itself and has the system give the connection
// up 200 ms later, as it does with a peer that takes nothing: the calls then fail with
// ETIMEDOUT (10060), which is neither a reset nor an abort.
void StallUntilTimedOut(int fd) {
  unsigned int timeoutMs = 200;
  ASSERT_EQ(setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeoutMs, sizeof(timeoutMs)), 0);
  std::string block(1 << 16, 'f');
  // Needs a nonblocking descriptor: the loop ends when send() returns -1 on a full buffer. On a
  // blocking one it would hang.
  while (send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
}

// Asks for the connection's state instead of trying a call on it, because a send or receive would
// use up the pending error that the test wants HandleSend to meet.
bool HasTimedOut(int fd) {
  tcp_info info{};
  socklen_t len = sizeof(info);
  return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && info.tcpi_state == TCP_CLOSE;
}

TEST_F(SocketFixture, FailedReceiveIsReportedBeforeTheEnd) {
  ASSERT_TRUE(OpenServer());
  // The filling bypasses the socket, whose own queue stays empty, so it is the read side that
  // meets the error.
  StallUntilTimedOut(static_cast<int>(socket->GetHandle()));
  ASSERT_TRUE(PumpUntil(reactor, [&] { return socket->disconnects == 1; }));
  ASSERT_EQ(socket->errors.size(), 1u);
  EXPECT_EQ(socket->errors[0].code, 10060);
  EXPECT_EQ(socket->errors[0].text, "Socket DoRead error.");
  // The flag stands for the socket's own idle time-out, not for the system's ETIMEDOUT.
  EXPECT_FALSE(socket->lastTimedOut);
}

TEST_F(SocketFixture, FailedSendIsReported) {
  ASSERT_TRUE(OpenServer());
  const int fd = static_cast<int>(socket->GetHandle());
  StallUntilTimedOut(fd);
  // Queued while the descriptor takes nothing more, so that HandleSend has something to send when
  // it is called by hand.
  ASSERT_TRUE(socket->SendBuffer(reinterpret_cast<const unsigned char*>("late"), 4));
  // The send is made before the loop runs again, so the read side cannot take the error first.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!HasTimedOut(fd) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(HasTimedOut(fd));
  // The system reports a pending error once. This call takes it, so the read side later finds a
  // plain end and adds no second report.
  socket->HandleSend();
  ASSERT_EQ(socket->errors.size(), 1u);
  EXPECT_EQ(socket->errors[0].code, 10060);
  EXPECT_EQ(socket->errors[0].text, "Socket HandleSend error.");
  // The rest of the end is quiet.
  ASSERT_TRUE(PumpUntil(reactor, [&] { return socket->disconnects == 1; }));
  EXPECT_EQ(socket->errors.size(), 1u);
}

// A readiness that finds nothing to read, or a socket that takes nothing, loses nothing.
TEST_F(SocketFixture, WouldBlockIsNoError) {
  ASSERT_TRUE(OpenServer());
  EXPECT_TRUE(socket->HandleRead());
  EXPECT_TRUE(socket->errors.empty());
  EXPECT_TRUE(socket->calls.empty());

  std::string data(4 << 20, '\0');
  // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats, and a
  // lost or doubled piece shifts the rest visibly unless its length is a multiple of 256.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  // 4 MiB is half the default output limit, so the whole block is accepted in one call.
  ASSERT_TRUE(socket->SendBuffer(reinterpret_cast<const unsigned char*>(data.data()),
                                 static_cast<unsigned int>(data.size())));
  for (int i = 0; i < 3; ++i) socket->HandleSend();  // the peer reads nothing yet
  EXPECT_TRUE(socket->errors.empty());

  std::string got(data.size(), '\0');
  size_t have = 0;
  ASSERT_TRUE(PumpUntil(reactor, [&] {
    // Must not block: the rest of the data leaves only when the reactor runs again on this same
    // thread.
    ssize_t r = recv(pair.client, &got[have], got.size() - have, MSG_DONTWAIT);
    if (r > 0) have += static_cast<size_t>(r);
    return have == got.size();
  }));
  EXPECT_EQ(got, data);
  EXPECT_TRUE(socket->errors.empty());
  EXPECT_EQ(socket->disconnects, 0);
}

}  // namespace
