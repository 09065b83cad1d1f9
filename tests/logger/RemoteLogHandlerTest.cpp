#include "BkIOReactor.h"
#include "BkLoggerManager.h"
#include "BkRemoteLogHandler.h"
#include "BkXmlDocument.h"
#include "LogServer.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// CTest's resource lock orders the users of port 50001 within one test run only; other
// checkouts on the same machine run these tests too, so every run also takes this lock file.
class MachinePortLock : public ::testing::Environment {
public:
  void SetUp() override {
    m_fd = open("/tmp/bk-port50001.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (m_fd < 0 || flock(m_fd, LOCK_EX) != 0) ADD_FAILURE() << "cannot take the port lock";
  }
  void TearDown() override {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

private:
  int m_fd = -1;
};

const ::testing::Environment* const g_portLock =
    ::testing::AddGlobalTestEnvironment(new MachinePortLock);

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

sockaddr_in LoopbackAddress() {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A socket connected to itself: bound to a loopback port, then connected to that same port.
int SelfConnectedSocket() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = LoopbackAddress();
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// When another test run on the machine listens on the port (its own log server), what this test
// sees is not the handler's doing: it is skipped rather than failed. A connection to itself is
// not taken for such a listener.
#define SKIP_IF_FOREIGN_SERVER()                                                   \
  if (m_server.ForeignServerSeen())                                               \
  GTEST_SKIP() << "another program listens on 127.0.0.1:50001"

#define ASSERT_PUMPED(call)                                                        \
  if (const bool pumped = (call); m_server.ForeignServerSeen())                   \
    GTEST_SKIP() << "another program listens on 127.0.0.1:50001";                 \
  else                                                                            \
    ASSERT_TRUE(pumped) << #call

class RemoteLogHandlerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Reserve());
    ASSERT_TRUE(m_reactor.Initialize());
    m_handler = new BkRemoteLogHandler(&m_reactor, "Zonekeep");
    m_handler->SetFormat("$S");
    m_root = BkLoggerManager::GetRootLogger();
    m_root->AddHandler(m_handler);
  }

  void TearDown() override {
    BkLoggerManager::Shutdown();
    delete m_handler;  // before the reactor that made its events
  }

  // Runs the loop and the server until `done` holds or `seconds` have passed.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 5) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      m_reactor.Dispatch(true);
      m_server.Poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  void Pump(double seconds) {
    PumpUntil([] { return false; }, seconds);
  }

  bool PumpUntilFrames(std::size_t count, double seconds = 5) {
    return PumpUntil([&] { return m_server.Frames().size() >= count; }, seconds);
  }

  bool PumpUntilConnected() {
    return PumpUntil([&] { return m_handler->IsConnected(); });
  }

  void Log(const char* text) { m_root->Log(BK_LOG_INFO, text); }

  BkIOReactor m_reactor;
  LogServer m_server;
  BkRemoteLogHandler* m_handler = nullptr;
  BkLoggerImpl* m_root = nullptr;
};

TEST_F(RemoteLogHandlerTest, SendsExactFramesWithQueuedLinesFirst) {
  ScopedLogClock clock(UtcTime(2012, 3, 7, 9, 5, 7));
  m_handler->SetFormat("");  // keeps the pattern in force
  m_handler->SetFormat(BK_DEFAULT_LOG_PATTERN);
  Log("first");
  Log("second");
  EXPECT_EQ(m_handler->GetPendingCount(), 2u);
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  ASSERT_PUMPED(PumpUntilConnected());
  ASSERT_PUMPED(PumpUntilFrames(2));
  EXPECT_EQ(m_handler->GetPendingCount(), 0u);
  BkLoggerManager::GetLogger("socket")->Log(BK_LOG_INFO, "client connect");
  ASSERT_PUMPED(PumpUntilFrames(3));

  EXPECT_EQ(m_server.Lines(),
            (std::vector<std::string>{"09:05:07 [ INFO] : first\n", "09:05:07 [ INFO] : second\n",
                                      "09:05:07 [ INFO] socket: client connect\n"}));
  const std::string body = std::string("Zonekeep\0", 9) +
                           std::string("09:05:07 [ INFO] socket: client connect\n\0", 41);
  const std::size_t length = 4 + body.size();
  const std::string expected = std::string(1, static_cast<char>(length & 0xff)) +
                               std::string(1, static_cast<char>(length >> 8)) + "\x28\xA0" + body;
  EXPECT_EQ(m_server.Frames()[2].raw, expected);
  EXPECT_EQ(m_server.Frames()[2].opcode, 41000);
  EXPECT_EQ(m_server.Frames()[2].name, "Zonekeep");
  EXPECT_EQ(m_server.Accepted(), 1);
}

TEST_F(RemoteLogHandlerTest, OutagesLoseNothingAndSendNothingTwice) {
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  ASSERT_PUMPED(PumpUntilConnected());
  Log("a");
  ASSERT_PUMPED(PumpUntilFrames(1));

  std::vector<std::string> expected = {"a\n"};
  int descriptors = 0;
  for (int outage = 1; outage <= 2; ++outage) {
    m_server.Stop();
    ASSERT_PUMPED(PumpUntil([&] { return !m_handler->IsConnected(); })) << outage;
    const std::string held1 = "held " + std::to_string(outage) + ".1";
    const std::string held2 = "held " + std::to_string(outage) + ".2";
    Log(held1.c_str());
    Log(held2.c_str());
    EXPECT_EQ(m_handler->GetPendingCount(), 2u);
    ASSERT_TRUE(m_server.Start());
    ASSERT_PUMPED(PumpUntilConnected()) << outage;
    const std::string live = "live " + std::to_string(outage);
    Log(live.c_str());
    expected.insert(expected.end(), {held1 + "\n", held2 + "\n", live + "\n"});
    ASSERT_PUMPED(PumpUntilFrames(expected.size())) << outage;
    Pump(0.05);
    SKIP_IF_FOREIGN_SERVER();
    // The superseded session and its descriptor are gone: the count is the same after each.
    if (outage == 1) descriptors = OpenDescriptors();
    if (outage == 2) {
      EXPECT_EQ(OpenDescriptors(), descriptors);
    }
  }
  EXPECT_EQ(m_server.Lines(), expected);
  EXPECT_EQ(m_server.Accepted(), 3);
}

TEST_F(RemoteLogHandlerTest, ALateServerGetsEveryWaitingLine) {
  m_root->Open();
  Log("early 1");
  Pump(1.2);  // at least two connect attempts against a closed port
  SKIP_IF_FOREIGN_SERVER();
  EXPECT_FALSE(m_handler->IsConnected());
  Log("early 2");
  ASSERT_TRUE(m_server.Start());
  ASSERT_PUMPED(PumpUntilFrames(2));
  EXPECT_EQ(m_server.Lines(), (std::vector<std::string>{"early 1\n", "early 2\n"}));
}

TEST_F(RemoteLogHandlerTest, TheQueueKeepsTheNewestLinesUpToItsBound) {
  const std::size_t total = BkRemoteLogHandler::kMaxPendingLines + 3;
  for (std::size_t i = 0; i < total; ++i) Log(std::to_string(i).c_str());
  EXPECT_EQ(m_handler->GetPendingCount(), BkRemoteLogHandler::kMaxPendingLines);
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  ASSERT_PUMPED(PumpUntilFrames(BkRemoteLogHandler::kMaxPendingLines, 20));
  Pump(0.05);
  SKIP_IF_FOREIGN_SERVER();
  const std::vector<std::string> lines = m_server.Lines();
  ASSERT_EQ(lines.size(), BkRemoteLogHandler::kMaxPendingLines);
  EXPECT_EQ(lines.front(), "3\n");
  EXPECT_EQ(lines.back(), std::to_string(total - 1) + "\n");
}

TEST_F(RemoteLogHandlerTest, OpenWhileConnectingOrConnectedChangesNothing) {
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  m_root->Open();
  ASSERT_PUMPED(PumpUntilConnected());
  m_root->Open();
  Log("once");
  ASSERT_PUMPED(PumpUntilFrames(1));
  Pump(0.7);  // past the connector's next retry
  SKIP_IF_FOREIGN_SERVER();
  EXPECT_EQ(m_server.Accepted(), 1);
  EXPECT_EQ(m_server.Lines(), std::vector<std::string>{"once\n"});
}

TEST_F(RemoteLogHandlerTest, ServerPacketsAreDroppedAndAMalformedFrameReconnects) {
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  ASSERT_PUMPED(PumpUntilConnected());
  ASSERT_TRUE(m_server.SendToClient(std::string("\x06\x00\x01\x00hi", 6)));
  Pump(0.1);
  SKIP_IF_FOREIGN_SERVER();
  EXPECT_TRUE(m_handler->IsConnected());
  EXPECT_EQ(m_server.Accepted(), 1);

  ASSERT_TRUE(m_server.SendToClient(std::string("\x02\x00\x00\x00", 4)));
  ASSERT_PUMPED(PumpUntil([&] { return m_server.Accepted() == 2 && m_handler->IsConnected(); }));
  Log("after");
  ASSERT_PUMPED(PumpUntilFrames(1));
  EXPECT_EQ(m_server.Lines(), std::vector<std::string>{"after\n"});
}

TEST_F(RemoteLogHandlerTest, TheRemoteFactoryMakesAConfiguredHandler) {
  BkXmlDocument document;
  ASSERT_TRUE(document.LoadFromString(
      "<Zonekeep><logger><default level='debug'><remote>[$L] $S</remote></default>"
      "</logger></Zonekeep>"));
  std::vector<BkLogHandlerFactory*> factories = {
      new BkRemoteLogHandlerFactory("Region", &m_reactor)};
  BkLoggerManager::Configure("Zonekeep", document.GetSection("logger"), factories);
  ASSERT_EQ(m_root->GetListeners().size(), 2u);
  m_root->RemoveHandler(m_handler);

  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  m_root->Log(BK_LOG_DEBUG, "configured");
  ASSERT_PUMPED(PumpUntilFrames(1));
  EXPECT_EQ(m_server.Frames()[0].name, "Region");
  EXPECT_EQ(m_server.Frames()[0].line, "[DEBUG] configured\n");
}

TEST_F(RemoteLogHandlerTest, AConnectionToItselfIsGivenUpAndTriedAgain) {
  Log("waiting");
  const int fd = SelfConnectedSocket();
  ASSERT_GE(fd, 0);
  BkRemoteLogSession* session = new BkRemoteLogSession(&m_reactor, m_handler);
  ASSERT_TRUE(session->Open(static_cast<unsigned int>(fd), 0));
  EXPECT_TRUE(session->HasEnded());
  EXPECT_FALSE(session->IsLive());
  EXPECT_EQ(m_handler->GetPendingCount(), 1u);

  ASSERT_TRUE(m_server.Start());
  ASSERT_PUMPED(PumpUntilFrames(1));
  EXPECT_EQ(m_server.Lines(), std::vector<std::string>{"waiting\n"});
  delete session;
}

TEST(SelfConnectionTest, TellsAConnectionToItselfFromOneToAnotherSocket) {
  const int self = SelfConnectedSocket();
  ASSERT_GE(self, 0);
  EXPECT_TRUE(BkIsSelfConnection(static_cast<unsigned int>(self)));

  const int other = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(other, 0);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in any = LoopbackAddress();
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t size = sizeof any;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&any), &size), 0);
  ASSERT_EQ(connect(other, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  EXPECT_FALSE(BkIsSelfConnection(static_cast<unsigned int>(other)));
  EXPECT_FALSE(BkIsSelfConnection(static_cast<unsigned int>(listener)));
  close(self);
  close(other);
  close(listener);
}

}  // namespace
