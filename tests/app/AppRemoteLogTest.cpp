#include "ProbeFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The log server's side of the remote handler: 127.0.0.1 port 50001.
class LogServer {
public:
  // The port is fixed and other checkouts on this machine test against it too: the lock file
  // they all take orders the users, and a program that ignores it may still hold the port for a
  // while, so binding waits up to 30 s.
  LogServer()
      : m_lock(open("/tmp/bk-port50001.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666)),
        m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
    if (m_lock >= 0) {
      flock(m_lock, LOCK_EX);
    }
    const int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(50001);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int attempt = 0; attempt < 300 && !m_listening; ++attempt) {
      m_listening = bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                    listen(m_fd, 4) == 0;
      if (!m_listening) {
        usleep(100 * 1000);
      }
    }
  }
  ~LogServer() {
    close(m_fd);
    if (m_lock >= 0) {
      close(m_lock);
    }
  }
  LogServer(const LogServer&) = delete;
  LogServer& operator=(const LogServer&) = delete;

  bool Listening() const { return m_listening; }

  // Accepts connections and reads from all of them until the bytes of one hold until, or 20 s
  // pass; returns that connection's bytes. Test clients of other programs may connect too.
  std::string ReceiveUntil(const std::string& until) {
    std::vector<pollfd> fds{{m_fd, POLLIN, 0}};
    std::vector<std::string> received{""};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string found;
    while (found.empty() && std::chrono::steady_clock::now() < deadline &&
           poll(fds.data(), fds.size(), 100) >= 0) {
      for (size_t i = 0; i < fds.size() && found.empty(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) {
          continue;
        }
        if (i == 0) {
          const int peer = accept(m_fd, nullptr, nullptr);
          if (peer >= 0) {
            fds.push_back({peer, POLLIN, 0});
            received.emplace_back();
          }
          continue;
        }
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
        if (n <= 0) {
          close(fds[i].fd);
          fds[i].fd = -1;  // poll skips it from now on
          continue;
        }
        received[i].append(buffer, static_cast<size_t>(n));
        if (received[i].find(until) != std::string::npos) {
          found = received[i];
        }
      }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].fd >= 0) {
        close(fds[i].fd);
      }
    }
    return found;
  }

private:
  int m_lock;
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
    // Other programs on this machine may send their own reactor line to this port.
    received = server.ReceiveUntil(std::string("apptest\0IO Reactor is initialized with", 38));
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
