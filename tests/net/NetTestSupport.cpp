#include "NetTestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

LoopbackPair::LoopbackPair() {
  LoopbackListener listener;
  client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = listener.Address();
  if (client < 0 || connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
    throw std::runtime_error("loopback connect");
  server = listener.Accept();
  if (server < 0) throw std::runtime_error("loopback accept");
}

LoopbackPair::~LoopbackPair() {
  if (server >= 0) close(server);
  if (client >= 0) close(client);
}

int LoopbackPair::TakeServer() {
  int fd = server;
  server = -1;
  return fd;
}

int LoopbackPair::TakeClient() {
  int fd = client;
  client = -1;
  return fd;
}

bool ReadExactly(int fd, void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

void MakeNonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void RecordingSocket::OnPacket(BkPacket* packet) {
  std::string body;
  if (!packet->Empty())
    body.assign(reinterpret_cast<const char*>(packet->Content()), packet->Size());
  packets.push_back({packet->Opcode(), body});
  seen.push_back(packet);
  if (onPacket) onPacket(packet);
}

namespace {

// Calls `visit` with each open socket descriptor and its kernel name.
template <typename Visit>
void ForEachSocket(Visit visit) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    char path[300], target[256];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%s", entry->d_name);
    ssize_t n = readlink(path, target, sizeof(target) - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (std::strncmp(target, "socket:", 7) == 0) visit(std::atoi(entry->d_name), target);
  }
  closedir(dir);
}

}  // namespace

std::vector<std::string> OpenSockets() {
  std::vector<std::string> names;
  ForEachSocket([&](int, const char* name) { names.emplace_back(name); });
  return names;
}

std::vector<int> SocketDescriptorsBeyond(const std::vector<int>& before) {
  std::vector<int> fds;
  ForEachSocket([&](int fd, const char*) {
    if (std::find(before.begin(), before.end(), fd) == before.end()) fds.push_back(fd);
  });
  return fds;
}

bool IsCloseOnExec(int fd) {
  int flags = fcntl(fd, F_GETFD);
  return flags != -1 && (flags & FD_CLOEXEC) != 0;
}
