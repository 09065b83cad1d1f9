#include "ProbeFolder.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// The log server's side of the remote handler: 127.0.0.1 port 50001.
class LogServer {
public:
  LogServer() : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
    const int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(50001);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_listening = bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  listen(m_fd, 4) == 0;
  }
  ~LogServer() { close(m_fd); }
  LogServer(const LogServer&) = delete;
  LogServer& operator=(const LogServer&) = delete;

  bool Listening() const { return m_listening; }

  // Accepts one connection and reads from it until the bytes hold until, or 10 s pass.
  std::string ReceiveUntil(const std::string& until) {
    std::string received;
    pollfd waiting{m_fd, POLLIN, 0};
    if (poll(&waiting, 1, 10000) != 1) {
      return received;
    }
    const int peer = accept(m_fd, nullptr, nullptr);
    pollfd reading{peer, POLLIN, 0};
    char buffer[4096];
    while (received.find(until) == std::string::npos && poll(&reading, 1, 10000) == 1) {
      const ssize_t n = read(peer, buffer, sizeof(buffer));
      if (n <= 0) {
        break;
      }
      received.append(buffer, static_cast<size_t>(n));
    }
    close(peer);
    return received;
  }

private:
  int m_fd;
  bool m_listening = false;
};

TEST(AppRemoteLog, RootLoggerSendsItsLinesToTheLogServer) {
  LogServer server;
  ASSERT_TRUE(server.Listening());
  ProbeFolder probe;
  probe.Write("apptest.xml",
              "<config><logger><default level=\"info\"><remote>$S</remote></default></logger>"
              "</config>");
  std::string received;
  const Outcome o = probe.Run({}, [&](pid_t pid) {
    received = server.ReceiveUntil("IO Reactor is initialized with");
    kill(pid, SIGINT);
  });
  EXPECT_EQ(o.status, 0) << o.err;
  // Lines logged before the handlers were opened wait and come first, each in its own frame:
  // opcode 41000, the program name, the line.
  const std::string starting("\x28\xA0" "apptest\0" "apptest is starting\n\0", 31);
  EXPECT_NE(received.find(starting), std::string::npos);
  ExpectInOrder(received, {"apptest is starting\n", "IO Reactor is initialized with"});
}

}  // namespace
