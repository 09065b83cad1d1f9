#include "Loopback.h"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

sockaddr_in Ipv4Address(in_addr_t host, unsigned short port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(host);
  address.sin_port = htons(port);
  return address;
}

sockaddr_in LoopbackAddress(unsigned short port) { return Ipv4Address(INADDR_LOOPBACK, port); }

LoopbackListener::LoopbackListener() {
  fd = socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets the kernel choose; getsockname then writes the chosen port into the same address.
  sockaddr_in address = LoopbackAddress(0);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 64) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // The destructor does not run when a constructor throws, so the socket is closed here.
    if (fd >= 0) close(fd);
    throw std::runtime_error("loopback listener");
  }
  port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { close(fd); }

int LoopbackListener::Accept() { return accept(fd, nullptr, nullptr); }

sockaddr_in LoopbackListener::Address() const { return LoopbackAddress(port); }

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE and could end the process. A short
    // send continues from where it stopped.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}
