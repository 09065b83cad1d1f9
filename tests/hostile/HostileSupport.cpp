/*
 * Gives the hostile tests raw socket clients, movement payloads and a reading of a process's
 * resource use. A client holds one descriptor, -1 when closed, which connecting replaces and
 * destruction releases. Waiting for the end and receiving share one polling read loop.
 */
#include "HostileSupport.h"

#include "Deadline.h"
#include "Loopback.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

std::string LeFloat(float f) {
  std::string out(4, '\0');
  std::memcpy(&out[0], &f, 4);
  return out;
}

}  // namespace

RawClient::~RawClient() { Close(); }

bool RawClient::Connect(unsigned short port, int receiveBuffer) {
  Close();
  m_fd = socket(AF_INET, SOCK_STREAM, 0);
  if (m_fd < 0) return false;
  if (receiveBuffer > 0) {
    // Set before connecting, because the handshake fixes the window scaling from this buffer.
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
  }
  const sockaddr_in address = LoopbackAddress(port);
  return connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

bool RawClient::Send(const std::string& bytes) { return SendAll(m_fd, bytes); }

void RawClient::Close(bool reset) {
  if (m_fd < 0) return;
  if (reset) {
    // Lingering on with a zero timeout makes close discard unsent data and send an RST.
    linger hard{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
  }
  close(m_fd);
  m_fd = -1;
}

bool RawClient::ReadFor(double seconds, std::string* out) {
  const Deadline deadline(seconds);
  char buffer[4096];
  while (!deadline.Passed()) {
    pollfd p{m_fd, POLLIN, 0};
    // Short 20 ms waits let the deadline be checked again while the peer is silent.
    if (poll(&p, 1, 20) <= 0) continue;
    ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
    // Zero is an orderly end; an error such as a reset counts as ended too.
    if (n <= 0) return true;
    out->append(buffer, static_cast<size_t>(n));
  }
  return false;
}

bool RawClient::WaitForEnd(double seconds) {
  std::string ignored;
  return ReadFor(seconds, &ignored);
}

std::string RawClient::Receive(double seconds) {
  std::string out;
  // Returns at the deadline or the connection's end, not at the first bytes.
  ReadFor(seconds, &out);
  return out;
}

std::string FullBlock(float x, float y, float z, float dx, float dy, float dz) {
  // One flag byte and six floats make 1 + 6 * 4 = 25 bytes, with direction starting at offset 13.
  return std::string(1, '\x0f') + LeFloat(x) + LeFloat(y) + LeFloat(z) + LeFloat(dx) + LeFloat(dy) +
         LeFloat(dz);
}

Usage UsageOf(pid_t pid) {
  Usage usage;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmRSS:") == 0) usage.rssKiB = std::atol(line.c_str() + 6);
  }
  if (DIR* fds = opendir((proc + "/fd").c_str())) {
    usage.descriptors = 0;
    while (dirent* entry = readdir(fds)) {
      // Skips the "." and ".." entries, which are not descriptors.
      if (entry->d_name[0] != '.') ++usage.descriptors;
    }
    closedir(fds);
  }
  return usage;
}
