/*
 * Exercises the remote log handler against a real loopback server: exact frames, queueing while
 * disconnected, reconnecting, and the choice of port. Most tests follow one path: lines logged
 * without a connection wait in the handler, Open on the root logger starts connecting, and the
 * waiting lines go out before later ones. Nothing moves between pumps, so each step waits for a
 * connection or a number of frames before checking. Two helpers supply a descriptor count and a
 * socket connected to itself.
 */
#include "BkLoggerManager.h"
#include "BkRemoteLogHandler.h"
#include "BkXmlDocument.h"
#include "LogTestSupport.h"
#include "Loopback.h"
#include "RemoteLogFixture.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The count includes the descriptor that the directory iterator itself holds. It is the same in
// every call, so comparing two counts still works.
int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// A socket connected to itself: bound to a loopback port, then connected to that same port.
int SelfConnectedSocket() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = LoopbackAddress(0);
  socklen_t size = sizeof address;
  // Binding to port 0 lets the kernel choose a free port, and getsockname writes that port back
  // into address. Connecting to the same address then succeeds with no listener, because TCP
  // allows a socket to open a connection with itself.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

using RemoteLogHandlerTest = RemoteLogFixture;

TEST_F(RemoteLogHandlerTest, SendsExactFramesWithQueuedLinesFirst) {
  ScopedLogClock clock(UtcTime(2012, 3, 7, 9, 5, 7));
  m_handler->SetFormat("");  // keeps the pattern in force
  m_handler->SetFormat(BK_DEFAULT_LOG_PATTERN);
  Log("first");
  Log("second");
  EXPECT_EQ(m_handler->GetPendingCount(), 2u);
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  ASSERT_TRUE(PumpUntilConnected());
  ASSERT_TRUE(PumpUntilFrames(2));
  EXPECT_EQ(m_handler->GetPendingCount(), 0u);
  // This record comes from another logger, yet it must reach the handler that was added only to
  // the root.
  BkLoggerManager::GetLogger("socket")->Log(BK_LOG_INFO, "client connect");
  ASSERT_TRUE(PumpUntilFrames(3));

  EXPECT_EQ(m_server.Lines(),
            (std::vector<std::string>{"09:05:07 [ INFO] : first\n", "09:05:07 [ INFO] : second\n",
                                      "09:05:07 [ INFO] socket: client connect\n"}));
  // The body is two texts, each with its closing zero byte: 8 + 1 bytes for the name and 40 + 1
  // for the line, newline included. The lengths are passed because a plain C string would end at
  // the first zero.
  const std::string body =
      std::string("Zonekeep\0", 9) + std::string("09:05:07 [ INFO] socket: client connect\n\0", 41);
  EXPECT_EQ(m_server.Frames()[2].raw, Frame(41000, body));
  EXPECT_EQ(m_server.Frames()[2].opcode, 41000);
  EXPECT_EQ(m_server.Frames()[2].name, "Zonekeep");
  EXPECT_EQ(m_server.Accepted(), 1);
}

TEST_F(RemoteLogHandlerTest, OutagesLoseNothingAndSendNothingTwice) {
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  ASSERT_TRUE(PumpUntilConnected());
  Log("a");
  ASSERT_TRUE(PumpUntilFrames(1));

  std::vector<std::string> expected = {"a\n"};
  int descriptors = 0;
  for (int outage = 1; outage <= 2; ++outage) {
    m_server.Stop();
    // The handler must have noticed the loss before the next lines are logged, so that both are
    // queued, which the count of 2 confirms.
    ASSERT_TRUE(PumpUntil([&] { return !m_handler->IsConnected(); })) << outage;
    const std::string held1 = "held " + std::to_string(outage) + ".1";
    const std::string held2 = "held " + std::to_string(outage) + ".2";
    Log(held1.c_str());
    Log(held2.c_str());
    EXPECT_EQ(m_handler->GetPendingCount(), 2u);
    ASSERT_TRUE(m_server.Start());
    ASSERT_TRUE(PumpUntilConnected()) << outage;
    const std::string live = "live " + std::to_string(outage);
    Log(live.c_str());
    expected.insert(expected.end(), {held1 + "\n", held2 + "\n", live + "\n"});
    ASSERT_TRUE(PumpUntilFrames(expected.size())) << outage;
    // Gives the loop time to finish with the old session before descriptors are counted.
    Pump(0.05);
    // The superseded session and its descriptor are gone: the count is the same after each.
    if (outage == 1) descriptors = OpenDescriptors();
    if (outage == 2) {
      EXPECT_EQ(OpenDescriptors(), descriptors);
    }
  }
  EXPECT_EQ(m_server.Lines(), expected);
  // The first connection plus one for each of the two outages.
  EXPECT_EQ(m_server.Accepted(), 3);
}

TEST_F(RemoteLogHandlerTest, ALateServerGetsEveryWaitingLine) {
  m_root->Open();
  Log("early 1");
  Pump(1.2);  // at least two connect attempts against a closed port
  EXPECT_FALSE(m_handler->IsConnected());
  Log("early 2");
  // Open is not called again: the handler's own retries must find the server and deliver both
  // lines in order.
  ASSERT_TRUE(m_server.Start());
  ASSERT_TRUE(PumpUntilFrames(2));
  EXPECT_EQ(m_server.Lines(), (std::vector<std::string>{"early 1\n", "early 2\n"}));
}

TEST_F(RemoteLogHandlerTest, TheQueueKeepsTheNewestLinesUpToItsBound) {
  // Three lines too many are logged, so 0, 1 and 2 are dropped and the queue runs from 3 to total
  // - 1.
  const std::size_t total = BkRemoteLogHandler::kMaxPendingLines + 3;
  for (std::size_t i = 0; i < total; ++i) Log(std::to_string(i).c_str());
  EXPECT_EQ(m_handler->GetPendingCount(), BkRemoteLogHandler::kMaxPendingLines);
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  ASSERT_TRUE(PumpUntilFrames(BkRemoteLogHandler::kMaxPendingLines, 20));
  // Leaves time for surplus frames to show up before the exact count is checked.
  Pump(0.05);
  const std::vector<std::string> lines = m_server.Lines();
  ASSERT_EQ(lines.size(), BkRemoteLogHandler::kMaxPendingLines);
  EXPECT_EQ(lines.front(), "3\n");
  EXPECT_EQ(lines.back(), std::to_string(total - 1) + "\n");
}

TEST_F(RemoteLogHandlerTest, OpenWhileConnectingOrConnectedChangesNothing) {
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  m_root->Open();
  ASSERT_TRUE(PumpUntilConnected());
  m_root->Open();
  Log("once");
  ASSERT_TRUE(PumpUntilFrames(1));
  Pump(0.7);  // past the connector's next retry
  EXPECT_EQ(m_server.Accepted(), 1);
  EXPECT_EQ(m_server.Lines(), std::vector<std::string>{"once\n"});
}

TEST_F(RemoteLogHandlerTest, ServerPacketsAreDroppedAndAMalformedFrameReconnects) {
  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  ASSERT_TRUE(PumpUntilConnected());
  // The first two bytes hold 6, low byte first, which is the size of the whole packet. The
  // explicit length keeps the zero bytes in the string.
  ASSERT_TRUE(m_server.SendToClient(std::string("\x06\x00\x01\x00hi", 6)));
  Pump(0.1);
  EXPECT_TRUE(m_handler->IsConnected());
  EXPECT_EQ(m_server.Accepted(), 1);

  // The size given here is 2, less than the four bytes that come before the text in the packet
  // above, so the handler must drop the connection and make a new one.
  ASSERT_TRUE(m_server.SendToClient(std::string("\x02\x00\x00\x00", 4)));
  // Both conditions are needed: the handler may still report the old connection, and the server
  // may accept the new one before the handler knows of it.
  ASSERT_TRUE(PumpUntil([&] { return m_server.Accepted() == 2 && m_handler->IsConnected(); }));
  Log("after");
  ASSERT_TRUE(PumpUntilFrames(1));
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
  // Two handlers are on the root now, the fixture's and the configured one. With the fixture's
  // taken off, the single frame must come from the configured handler, whose name is the factory's
  // Region and not Zonekeep.
  m_root->RemoveHandler(m_handler);

  ASSERT_TRUE(m_server.Start());
  m_root->Open();
  m_root->Log(BK_LOG_DEBUG, "configured");
  ASSERT_TRUE(PumpUntilFrames(1));
  EXPECT_EQ(m_server.Frames()[0].name, "Region");
  EXPECT_EQ(m_server.Frames()[0].line, "[DEBUG] configured\n");
}

TEST_F(RemoteLogHandlerTest, AConnectionToItselfIsGivenUpAndTriedAgain) {
  Log("waiting");
  const int fd = SelfConnectedSocket();
  ASSERT_GE(fd, 0);
  BkRemoteLogSession* session = new BkRemoteLogSession(&m_reactor, m_handler);
  // Open reports success, but the session has already ended and the line is still queued, so
  // nothing was sent into the looped connection.
  ASSERT_TRUE(session->Open(static_cast<unsigned int>(fd), 0));
  EXPECT_TRUE(session->HasEnded());
  EXPECT_FALSE(session->IsLive());
  EXPECT_EQ(m_handler->GetPendingCount(), 1u);

  ASSERT_TRUE(m_server.Start());
  // The test never opens the root logger, so it is the ended session that must set the handler
  // connecting to the real server.
  ASSERT_TRUE(PumpUntilFrames(1));
  EXPECT_EQ(m_server.Lines(), std::vector<std::string>{"waiting\n"});
  delete session;
}

TEST(RemoteLogServerPortTest, TheSettingMovesThePortAndAnythingButAPortIsRefused) {
  struct Case {
    const char* setting;  // null: not set
    unsigned short port;
    bool warns;
  };
  // An unset variable silently means 50001, while an empty one is refused with a warning. Accepted
  // text is digits only, from 1 to 65535: the leading blank and the trailing x are refused, and
  // the last value is too large even for 64 bits. The port is expected to follow each change, so
  // the setting must be read on every call.
  const Case cases[] = {{nullptr, 50001, false},
                        {"50002", 50002, false},
                        {"1", 1, false},
                        {"65535", 65535, false},
                        {"", 50001, true},
                        {"0", 50001, true},
                        {"65536", 50001, true},
                        {"-1", 50001, true},
                        {" 8080", 50001, true},
                        {"8080x", 50001, true},
                        {"99999999999999999999", 50001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(not set)");
    if (c.setting) {
      setenv("BK_LOG_SERVER_PORT", c.setting, 1);
    } else {
      unsetenv("BK_LOG_SERVER_PORT");
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BkRemoteLogHandler::ServerPort(), c.port);
    const std::string warning = ::testing::internal::GetCapturedStderr();
    if (c.warns) {
      EXPECT_EQ(warning, "BK_LOG_SERVER_PORT=" + std::string(c.setting) +
                             " is not a port; the log server stays at port 50001\n");
    } else {
      EXPECT_EQ(warning, "");
    }
  }
  // Keeps the last setting from reaching tests that run later in this process.
  unsetenv("BK_LOG_SERVER_PORT");
}

TEST(SelfConnectionTest, TellsAConnectionToItselfFromOneToAnotherSocket) {
  const int self = SelfConnectedSocket();
  ASSERT_GE(self, 0);
  EXPECT_TRUE(BkIsSelfConnection(static_cast<unsigned int>(self)));

  const int other = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(other, 0);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in any = LoopbackAddress(0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t size = sizeof any;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&any), &size), 0);
  // The connection completes from the listener's backlog, so no accept call is needed.
  ASSERT_EQ(connect(other, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  EXPECT_FALSE(BkIsSelfConnection(static_cast<unsigned int>(other)));
  // A listening socket has no peer, and that must count as not connected to itself.
  EXPECT_FALSE(BkIsSelfConnection(static_cast<unsigned int>(listener)));
  close(self);
  close(other);
  close(listener);
}

}  // namespace
