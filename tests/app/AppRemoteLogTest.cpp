#include "Deadline.h"
#include "LogServer.h"
#include "ProbeFolder.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Polls until a frame's line begins with `text`; false after 20 s.
bool PollUntilLine(LogServer* server, const std::string& text) {
  const Deadline deadline(20);
  while (!deadline.Passed()) {
    server->Poll();
    for (const LogServer::Frame& frame : server->Frames()) {
      if (frame.line.compare(0, text.size(), text) == 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(AppRemoteLog, RootLoggerSendsItsLinesToTheLogServer) {
  LogServer server;
  ASSERT_TRUE(server.Start());
  ProbeFolder probe;
  probe.Write("apptest.xml",
              "<config><logger><default level=\"info\"><remote>$S</remote></default></logger>"
              "</config>");
  bool reached = false;
  const Outcome o = probe.Run({},
                              [&](pid_t pid) {
                                reached = PollUntilLine(&server, "IO Reactor is initialized with");
                                kill(pid, SIGINT);
                              },
                              {"BK_LOG_SERVER_PORT=" + std::to_string(server.Port())});
  EXPECT_EQ(o.status, 0) << o.err;
  ASSERT_TRUE(reached);
  // Lines logged before the handlers were opened wait and come first, each in its own frame:
  // length, opcode 41000, the program name, the line.
  const std::vector<LogServer::Frame>& frames = server.Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].raw, std::string("\x21\x00\x28\xA0"
                                       "apptest\0"
                                       "apptest is starting\n\0",
                                       33));
  EXPECT_EQ(frames[1].name, "apptest");
  EXPECT_EQ(server.Accepted(), 1);
}

}  // namespace
