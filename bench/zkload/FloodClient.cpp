#include "FloodClient.h"

#include "LoadMessages.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Requests per copy of the pattern: one write can take many of them.
const int kPairsPerPattern = 1024;

std::string Frame(const BkPacket& packet) {
  const unsigned length = packet.Size() + 4;
  std::string frame = {static_cast<char>(length & 0xff), static_cast<char>(length >> 8),
                       static_cast<char>(packet.Opcode() & 0xff),
                       static_cast<char>(packet.Opcode() >> 8)};
  frame.append(reinterpret_cast<const char*>(packet.Content()), packet.Size());
  return frame;
}

std::string MoveFrame(const BkVector3& position) {
  BkPacket move;
  WriteMoveRequest(&move, position, BkVector3());
  return Frame(move);
}

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

FloodClient::FloodClient(const BkVector3& first, const BkVector3& second)
    : m_fd(-1), m_stop(false), m_lost(false), m_sentBytes(0) {
  const std::string pair = MoveFrame(first) + MoveFrame(second);
  m_frameSize = pair.size() / 2;
  for (int i = 0; i < kPairsPerPattern; ++i) m_pattern += pair;
}

FloodClient::~FloodClient() {
  Stop();
  if (m_fd >= 0) close(m_fd);
}

bool FloodClient::Connect(unsigned short port) {
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return false;
  const int on = 1;
  setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
  const std::string frame = Frame(PlayerRequest());
  return send(m_fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

void FloodClient::Start() {
  m_thread = std::thread([this] { Run(); });
}

void FloodClient::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

// The server handles requests in order, so the ones after the player request apply to it.
void FloodClient::Run() {
  char drop[65536];
  std::size_t offset = 0;
  while (!m_stop) {
    pollfd p{m_fd, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 10) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p.revents & POLLIN) {
      const ssize_t n = recv(m_fd, drop, sizeof drop, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && !WouldBlock())) break;
    }
    if (p.revents & POLLOUT) {
      const ssize_t n = send(m_fd, m_pattern.data() + offset, m_pattern.size() - offset,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && !WouldBlock()) break;
      if (n > 0) {
        offset = (offset + static_cast<std::size_t>(n)) % m_pattern.size();
        m_sentBytes += static_cast<std::uint64_t>(n);
      }
    }
    if (p.revents & (POLLERR | POLLHUP)) break;
  }
  m_lost = !m_stop;
}
