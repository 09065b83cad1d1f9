#include "HostileSupport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }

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
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

bool RawClient::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void RawClient::Close(bool reset) {
  if (m_fd < 0) return;
  if (reset) {
    linger hard{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
  }
  close(m_fd);
  m_fd = -1;
}

bool RawClient::ReadFor(double seconds, std::string* out) {
  const double end = Now() + seconds;
  char buffer[4096];
  while (Now() < end) {
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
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
  ReadFor(seconds, &out);
  return out;
}

std::string Frame(unsigned short opcode, const std::string& body) {
  return Frame(static_cast<unsigned short>(body.size() + 4), opcode, body);
}

std::string Frame(unsigned short length, unsigned short opcode, const std::string& body) {
  return Le16(length) + Le16(opcode) + body;
}

std::string FullBlock(float x, float y, float z, float dx, float dy, float dz) {
  return std::string(1, '\x0f') + LeFloat(x) + LeFloat(y) + LeFloat(z) + LeFloat(dx) +
         LeFloat(dy) + LeFloat(dz);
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
      if (entry->d_name[0] != '.') ++usage.descriptors;
    }
    closedir(fds);
  }
  return usage;
}

pid_t FindProcess(const std::string& argument) {
  DIR* proc = opendir("/proc");
  if (!proc) return -1;
  pid_t found = -1;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/cmdline");
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmdline.find(argument) != std::string::npos) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}
