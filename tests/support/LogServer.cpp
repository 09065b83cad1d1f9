#include "LogServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <chrono>
#include <thread>

namespace {

// True when `peer` is the local address of a socket of this process. Other programs on the
// machine may connect to the fixed port too; their connections are not the test's.
bool IsOwnSocket(const sockaddr_in& peer) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local = {};
    socklen_t size = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 &&
        local.sin_family == AF_INET && local.sin_port == peer.sin_port &&
        local.sin_addr.s_addr == peer.sin_addr.s_addr) {
      return true;
    }
  }
  return false;
}

// The local ports of this process's connections to 127.0.0.1:50001 (connections to themselves
// left out).
std::set<unsigned short> PortsConnectedToTheServer() {
  std::set<unsigned short> ports;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local = {}, peer = {};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
        peer.sin_family == AF_INET && peer.sin_port == htons(50001) &&
        peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK) && local.sin_port != peer.sin_port) {
      ports.insert(ntohs(local.sin_port));
    }
  }
  return ports;
}

}  // namespace

bool LogServer::Reserve() {
  if (m_socket >= 0) return true;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(50001);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Bound without SO_REUSEADDR the port is ours alone; only while closed connections still
  // linger on it is the address shared, as it must be to bind at all. A program outside this
  // test run may hold the port for a while: wait for it, within reason.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    for (const int reuse : {0, 1}) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (fd < 0) return false;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        m_socket = fd;
        return true;
      }
      const int error = errno;
      close(fd);
      if (error != EADDRINUSE) return false;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool LogServer::Start() {
  // Another program that bound the port beside the reserving socket may listen first: wait for
  // it to go, within reason.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Reserve()) {
    if (listen(m_socket, 16) == 0) {
      m_listening = true;
      return true;
    }
    const int error = errno;
    Release();
    if (error != EADDRINUSE || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void LogServer::Stop() {
  Release();
  Reserve();
}

void LogServer::Release() {
  if (m_socket >= 0) close(m_socket);
  m_socket = -1;
  m_listening = false;
  for (const Client& client : m_clients) close(client.fd);
  m_clients.clear();
}

void LogServer::Poll() {
  while (m_listening) {
    sockaddr_in peer = {};
    socklen_t size = sizeof peer;
    const int fd = accept4(m_socket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK);
    if (fd < 0) break;
    if (!IsOwnSocket(peer)) {
      close(fd);
      continue;
    }
    m_clients.push_back({fd, std::string()});
    m_acceptedPorts.insert(ntohs(peer.sin_port));
    ++m_accepted;
  }
  for (Client& client : m_clients) {
    char buffer[65536];
    ssize_t n;
    while ((n = read(client.fd, buffer, sizeof buffer)) > 0) client.input.append(buffer, n);
    CutFrames(client);
  }
  if (++m_polls % 16 == 0) CheckForeignServer();
}

void LogServer::CheckForeignServer() {
  // A connection that this server never accepted went to another program's listener, unless it
  // is still waiting in this server's queue: listening, it must show up twice in a row.
  std::set<unsigned short> unknown;
  for (const unsigned short port : PortsConnectedToTheServer()) {
    if (!m_acceptedPorts.count(port)) unknown.insert(port);
  }
  for (const unsigned short port : unknown) {
    if (!m_listening || m_unknownPorts.count(port)) m_foreignServerSeen = true;
  }
  m_unknownPorts = unknown;
}

void LogServer::CutFrames(Client& client) {
  while (client.input.size() >= 4) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(client.input.data());
    const std::size_t length = bytes[0] | (bytes[1] << 8);
    if (length < 4 || client.input.size() < length) return;
    Frame frame;
    frame.raw = client.input.substr(0, length);
    frame.opcode = static_cast<unsigned short>(bytes[2] | (bytes[3] << 8));
    const std::string body = frame.raw.substr(4);
    frame.name = body.c_str();
    if (frame.name.size() < body.size()) frame.line = body.c_str() + frame.name.size() + 1;
    m_frames.push_back(frame);
    client.input.erase(0, length);
  }
}

bool LogServer::SendToClient(const std::string& bytes) {
  if (m_clients.empty()) return false;
  return write(m_clients.back().fd, bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}

std::vector<std::string> LogServer::Lines() const {
  std::vector<std::string> lines;
  for (const Frame& frame : m_frames) lines.push_back(frame.line);
  return lines;
}
