#include "BkIOReactor.h"
#include "BkLoggerManager.h"
#include "Session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// Unread output piles up at the server for a client that stops reading: a session holds 1 MiB of
// it, far more than a crowd entering its view at once (some 50 KB), and not a byte more.
TEST(Session, QueuesOneMebibyteOfOutputAndNoMore) {
  // The session logs on the "socket" logger, which lives until the manager shuts down.
  struct LoggersShutDown {
    ~LoggersShutDown() { BkLoggerManager::Shutdown(); }
  } loggers;
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  Session session(&reactor, nullptr);  // the loop never runs: the server is not needed
  ASSERT_TRUE(session.Open(static_cast<unsigned int>(fds[0]), 0));
  const std::string chunk(4096, 's');
  const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
  size_t queued = 0;
  while (queued < (16u << 20) && session.SendBuffer(bytes, 4096)) {
    queued += 4096;
  }
  EXPECT_EQ(queued, 1u << 20);
  close(fds[1]);
}

}  // namespace
