/*
 * Exercises BkSocketAcceptor over real loopback connections. Clients are plain blocking sockets in
 * the same thread: the kernel completes a connect in the listen backlog, and the accepting side
 * advances when a test pumps the reactor or calls OnAccept itself. CountingCreator makes a Session
 * for an accepted connection, and the sessions write what happens to them into a Ledger that
 * outlives them. Tests typically wait on ClientNum and then compare the ledger, covering callback
 * order, stopping, refusal, output limits and descriptor shortage.
 */
#include "BkIOReactor.h"
#include "BkSocketAcceptor.h"
#include "NetTestSupport.h"
#include "ReservedPort.h"

#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Session;

// What happened to the sockets a creator made, readable after they are gone.
struct Ledger {
  int created = 0;
  int destroyed = 0;
  int disconnects = 0;
  std::vector<int> clientNumAtConnect;
  // Entries are removed by the Session destructor, so the pointers here stay valid.
  std::vector<Session*> alive;  // in order of creation
};

struct Session : RecordingSocket {
  Session(BkIOReactor* reactor, Ledger* sessions, BkSocketAcceptor** owner)
      : RecordingSocket(reactor), ledger(sessions), acceptor(owner) {
    ++ledger->created;
    ledger->alive.push_back(this);
  }
  ~Session() override {
    ++ledger->destroyed;
    ledger->alive.erase(std::find(ledger->alive.begin(), ledger->alive.end(), this));
  }
  unsigned short PeerPort() {
    return ntohs(reinterpret_cast<sockaddr_in*>(GetAddress())->sin_port);
  }
  void OnConnect() override {
    RecordingSocket::OnConnect();
    // Records the count as seen from inside the callback, before this session is included.
    ledger->clientNumAtConnect.push_back((*acceptor)->ClientNum());
  }
  void OnDisconnect(bool timedOut) override {
    RecordingSocket::OnDisconnect(timedOut);
    ++ledger->disconnects;
  }
  Ledger* ledger;
  // Points at the fixture's pointer, because the creator is built before SetUp makes the acceptor.
  BkSocketAcceptor** acceptor;
};

class CountingCreator : public BkISocketCreator {
public:
  CountingCreator(Ledger* ledger, BkSocketAcceptor** acceptor)
      : m_ledger(ledger), m_acceptor(acceptor) {}
  BkSocket* CreateSocket(BkIOReactor* reactor) override {
    if (refuse) return nullptr;
    return new Session(reactor, m_ledger, m_acceptor);
  }
  bool refuse = false;

private:
  Ledger* m_ledger;
  BkSocketAcceptor** m_acceptor;
};

unsigned short LocalPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

int ConnectClient(unsigned short port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = LoopbackAddress(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct AcceptorFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(reactor.Initialize());
    acceptor = new BkSocketAcceptor(&reactor, &creator, 0);
    sockaddr_in addr = LoopbackAddress(port);
    ASSERT_TRUE(acceptor->Listen(reinterpret_cast<sockaddr*>(&addr)));
  }
  void TearDown() override {
    // Goes first, while the reactor it was given still exists. After a test has deleted it the
    // pointer is null, and this does nothing.
    delete acceptor;
    for (int fd : clients) close(fd);
  }
  int Client() {
    int fd = ConnectClient(port);
    clients.push_back(fd);
    return fd;
  }
  bool WaitClients(int n) {
    return PumpUntil(reactor, [&] { return acceptor->ClientNum() == n; });
  }

  BkIOReactor reactor;
  // The creator below takes the addresses of ledger and acceptor, and port reads reserved, so the
  // order of these members matters.
  Ledger ledger;
  BkSocketAcceptor* acceptor = nullptr;
  CountingCreator creator{&ledger, &acceptor};
  ReservedPort reserved;
  unsigned short port = reserved.Port();
  std::vector<int> clients;
};

TEST_F(AcceptorFixture, ListenRefusesSecondCallAndOtherFamilies) {
  const ReservedPort otherPort;
  sockaddr_in addr = LoopbackAddress(otherPort.Port());
  // The port is a different one, so the refusal comes from the acceptor already listening.
  EXPECT_FALSE(acceptor->Listen(reinterpret_cast<sockaddr*>(&addr)));

  BkSocketAcceptor other(&reactor, &creator, 0);
  sockaddr_in6 in6{};
  in6.sin6_family = AF_INET6;
  EXPECT_FALSE(other.Listen(reinterpret_cast<sockaddr*>(&in6)));
  sockaddr_in busy = LoopbackAddress(port);  // the fixture's acceptor holds it
  EXPECT_FALSE(other.Listen(reinterpret_cast<sockaddr*>(&busy)));
  // The failed attempts before this must leave the acceptor able to listen.
  EXPECT_TRUE(other.Listen(reinterpret_cast<sockaddr*>(&addr)));
}

TEST_F(AcceptorFixture, AcceptsThroughTheFactoryAndCountsAfterOnConnect) {
  int a = Client();
  int b = Client();
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_TRUE(WaitClients(2));
  // A session is counted after its OnConnect returns: the first sees 0, the second 1.
  EXPECT_EQ(ledger.clientNumAtConnect, (std::vector<int>{0, 1}));
  ASSERT_EQ(ledger.alive.size(), 2u);
  for (Session* s : ledger.alive) {
    ASSERT_NE(s->GetAddress(), nullptr);
    auto* peer = reinterpret_cast<sockaddr_in*>(s->GetAddress());
    EXPECT_EQ(peer->sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  }
  // The session works as a packet socket.
  ASSERT_TRUE(SendAll(a, Frame(30001, "")));
  ASSERT_TRUE(PumpUntil(reactor, [&] {
    // The sum avoids assuming which session belongs to client a.
    return ledger.alive[0]->packets.size() + ledger.alive[1]->packets.size() == 1;
  }));
}

TEST_F(AcceptorFixture, OneReadinessTakesEveryWaitingConnectionUpToTheBatch) {
  // Three more than one batch: the first OnAccept takes kAcceptBatch, the second the last three.
  // Calling it directly, without the reactor, makes the count per call exact.
  const int waiting = BkSocketAcceptor::kAcceptBatch + 3;
  for (int i = 0; i < waiting; ++i) ASSERT_GE(Client(), 0);  // complete in the backlog
  acceptor->OnAccept();
  EXPECT_EQ(acceptor->ClientNum(), BkSocketAcceptor::kAcceptBatch);
  acceptor->OnAccept();
  EXPECT_EQ(acceptor->ClientNum(), waiting);
  acceptor->OnAccept();  // nothing left: returns at once
  EXPECT_EQ(acceptor->ClientNum(), waiting);
}

TEST_F(AcceptorFixture, ClosedClientIsToldThenDeleted) {
  int a = Client();
  ASSERT_TRUE(WaitClients(1));
  close(a);
  // The descriptor is already closed; TearDown must not close that number again, as it may by then
  // belong to something else.
  clients.clear();
  ASSERT_TRUE(WaitClients(0));
  EXPECT_EQ(ledger.disconnects, 1);
  EXPECT_EQ(ledger.destroyed, 1);
}

TEST_F(AcceptorFixture, RefusingFactoryClosesTheConnection) {
  creator.refuse = true;
  int a = Client();
  ASSERT_GE(a, 0);
  char c;
  // recv gives 0 once the server has closed; until then the non-blocking call returns -1 and
  // pumping goes on.
  bool ended = PumpUntil(reactor, [&] { return recv(a, &c, 1, MSG_DONTWAIT) == 0; });
  EXPECT_TRUE(ended);
  EXPECT_EQ(acceptor->ClientNum(), 0);
  EXPECT_EQ(ledger.created, 0);
}

TEST_F(AcceptorFixture, StopDeletesSocketsSilentlyAndListenWorksAgain) {
  for (int i = 0; i < 3; ++i) Client();
  ASSERT_TRUE(WaitClients(3));
  acceptor->Stop();
  EXPECT_EQ(acceptor->ClientNum(), 0);
  EXPECT_EQ(ledger.destroyed, 3);
  // Unlike a close by the peer, Stop deletes sessions without calling OnDisconnect.
  EXPECT_EQ(ledger.disconnects, 0);
  char c;
  for (int fd : clients) EXPECT_EQ(recv(fd, &c, 1, 0), 0);

  // Takes the same port again while the clients' ends of the old connections are still open.
  sockaddr_in addr = LoopbackAddress(port);
  ASSERT_TRUE(acceptor->Listen(reinterpret_cast<sockaddr*>(&addr)));
  Client();
  ASSERT_TRUE(WaitClients(1));
  delete acceptor;  // stops first
  // Keeps TearDown from deleting it twice.
  acceptor = nullptr;
  EXPECT_EQ(ledger.destroyed, 4);
  EXPECT_EQ(ConnectClient(port), -1);
}

// A client that never reads ends its own connection at the output ceiling; others carry on.
TEST_F(AcceptorFixture, PeerThatNeverReadsEndsOnlyItsOwnConnection) {
  int reader = Client();
  int stuck = Client();
  ASSERT_TRUE(WaitClients(2));
  // 256 KiB is about 65 bodies of 4000 bytes, on top of what the kernel's own buffers take. The
  // bound of 2000 rounds, about 8 MB for a session, ends the loop even if the limit never acts.
  for (Session* s : ledger.alive) s->SetOutputLimit(256 << 10);
  BkPacket p(30012);
  std::string body(4000, 'm');
  p.Append(reinterpret_cast<const unsigned char*>(body.data()), 4000);
  std::vector<char> sink(1 << 16);
  for (int round = 0; round < 2000 && ledger.disconnects == 0; ++round) {
    // Relies on SendPacket not deleting a session, as the destructor erases from the vector being
    // walked.
    for (Session* s : ledger.alive) s->SendPacket(&p);
    reactor.Dispatch(true);
    while (recv(reader, sink.data(), sink.size(), MSG_DONTWAIT) > 0) {
    }
  }
  ASSERT_EQ(ledger.disconnects, 1);
  ASSERT_TRUE(WaitClients(1));
  // What was queued before the ceiling still arrives, then the end.
  ssize_t r;
  while ((r = recv(stuck, sink.data(), sink.size(), 0)) > 0) {
  }
  // An orderly close gives 0; a reset would give -1.
  EXPECT_EQ(r, 0);
  // The reader's session is the one left, and it still delivers.
  ASSERT_EQ(ledger.alive.size(), 1u);
  Session* left = ledger.alive[0];
  // The peer port seen by the server identifies the client at the other end.
  EXPECT_EQ(left->PeerPort(), LocalPort(reader));
  ASSERT_TRUE(SendAll(reader, Frame(7, "still here")));
  ASSERT_TRUE(PumpUntil(reactor, [&] { return !left->packets.empty(); }));
  EXPECT_EQ(left->packets.back().opcode, 7);
}

// No descriptor leaks into a program the server starts, and a peer whose machine is gone is
// found out by keepalive within about two minutes.
TEST_F(AcceptorFixture, DescriptorsAreCloseOnExecAndAcceptedOnesKeepAlive) {
  BkSocketAcceptor other(&reactor, &creator, 0);
  // Taken after the fixture's own listener exists, so the next difference holds just the new one.
  std::vector<int> before = SocketDescriptorsBeyond({});
  sockaddr_in anyPort = LoopbackAddress(0);
  ASSERT_TRUE(other.Listen(reinterpret_cast<sockaddr*>(&anyPort)));
  std::vector<int> listener = SocketDescriptorsBeyond(before);
  ASSERT_EQ(listener.size(), 1u);
  EXPECT_TRUE(IsCloseOnExec(listener[0]));

  Client();
  ASSERT_TRUE(WaitClients(1));
  const int fd = static_cast<int>(ledger.alive[0]->GetHandle());
  EXPECT_TRUE(IsCloseOnExec(fd));
  struct Option {
    const char* name;
    int level;
    int option;
    int value;
  };
  // Idle for 60 s, then 6 probes 10 s apart: 60 + 6 * 10 = 120 s, the same span as the 120000 ms
  // user timeout for unacknowledged data.
  for (Option o : {Option{"SO_KEEPALIVE", SOL_SOCKET, SO_KEEPALIVE, 1},
                   Option{"TCP_KEEPIDLE", IPPROTO_TCP, TCP_KEEPIDLE, 60},
                   Option{"TCP_KEEPINTVL", IPPROTO_TCP, TCP_KEEPINTVL, 10},
                   Option{"TCP_KEEPCNT", IPPROTO_TCP, TCP_KEEPCNT, 6},
                   Option{"TCP_USER_TIMEOUT", IPPROTO_TCP, TCP_USER_TIMEOUT, 120000}}) {
    int value = -1;
    socklen_t len = sizeof(value);
    ASSERT_EQ(getsockopt(fd, o.level, o.option, &value, &len), 0) << o.name;
    EXPECT_EQ(value, o.value) << o.name;
  }
}

// User plus system time of the whole process, so time spent sleeping adds nothing.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(AcceptorFixture, RunningOutOfDescriptorsPausesInsteadOfSpinning) {
  // Created before the descriptors are used up; the connect further down needs no new one.
  int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  clients.push_back(client);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  // A low soft limit keeps the number of fillers small. The hard limit stays as it was, so the old
  // value can be restored.
  low.rlim_cur = 128;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fillers;
  // Duplicates until dup fails, leaving accept no free descriptor while the connection waits.
  for (int fd; (fd = dup(client)) >= 0;) fillers.push_back(fd);
  sockaddr_in addr = LoopbackAddress(port);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);

  double before = CpuSeconds();
  // Ends the Dispatch below after one second; it has to be set first, as Dispatch(false) keeps
  // running until then.
  reactor.Stop(1);
  EXPECT_TRUE(reactor.Dispatch(false));
  double used = CpuSeconds() - before;
  EXPECT_EQ(acceptor->ClientNum(), 0);
  EXPECT_LT(used, 0.5);  // a spinning loop would burn the whole second

  for (int fd : fillers) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  // With descriptors free again, the connection still waiting in the backlog must be accepted.
  ASSERT_TRUE(WaitClients(1));
}

}  // namespace
