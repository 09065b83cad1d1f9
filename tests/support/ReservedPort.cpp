#include "ReservedPort.h"

#include "Loopback.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The ports the programs use unless told otherwise.
const unsigned short kFixedPorts[] = {50001, 60000};

int ReusableSocket(int flags) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
  const int on = 1;
  if (fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Bound to port 0 with SO_REUSEADDR on every address; -1 on failure.
int BindAnyPort(unsigned short* port) {
  const int fd = ReusableSocket(0);
  sockaddr_in address = Ipv4Address(INADDR_ANY, 0);
  socklen_t size = sizeof address;
  if (fd >= 0 && (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)) {
    close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

ReservedPort::ReservedPort() : m_fd(-1) {
  // A fixed port is for the tests of it, which take it by listening and would share it with a
  // reservation. The rejects stay bound until a good port is found, so that the kernel does not
  // hand them out again meanwhile.
  std::vector<int> rejected;
  while ((m_fd = BindAnyPort(&m_port)) >= 0 &&
         std::find(std::begin(kFixedPorts), std::end(kFixedPorts), m_port) !=
             std::end(kFixedPorts)) {
    rejected.push_back(m_fd);
  }
  for (const int fd : rejected) close(fd);
  if (m_fd < 0) throw std::runtime_error("no port to reserve");
}

ReservedPort::~ReservedPort() { close(m_fd); }

int ListenOnLoopback(unsigned short port, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const int fd = ReusableSocket(SOCK_NONBLOCK);
    if (fd < 0) return -1;
    const sockaddr_in address = LoopbackAddress(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd, 64) == 0) {
      return fd;
    }
    const int error = errno;
    close(fd);
    if (error != EADDRINUSE || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}
