/*
 * Serves log connections without a thread: nothing is accepted or read until the test calls Poll.
 * Each connection gathers its bytes in its own input, from which frames are cut into one shared
 * list. Stop drops the connections and their leftover input but keeps the frames.
 */
#include "LogServer.h"

#include <sys/socket.h>
#include <unistd.h>

LogServer::LogServer() : m_reserved(new ReservedPort), m_port(m_reserved->Port()) {}

LogServer::LogServer(unsigned short port) : m_port(port) {}

bool LogServer::Start() {
  if (m_listener < 0) m_listener = ListenOnLoopback(m_port, 90);
  return m_listener >= 0;
}

void LogServer::Stop() {
  if (m_listener >= 0) close(m_listener);
  m_listener = -1;
  for (const Client& client : m_clients) close(client.fd);
  m_clients.clear();
}

void LogServer::Poll() {
  if (m_listener >= 0) {
    int fd;
    while ((fd = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
      m_clients.push_back({fd, std::string()});
      ++m_accepted;
    }
  }
  for (Client& client : m_clients) {
    char buffer[65536];
    ssize_t n;
    while ((n = read(client.fd, buffer, sizeof buffer)) > 0) client.input.append(buffer, n);
    CutFrames(client);
  }
}

void LogServer::CutFrames(Client& client) {
  Frame frame;
  while (TakeFrame(&client.input, &frame)) {
    // The name ends at the first zero: a body of "app", zero, "hello", zero gives "app" and, from
    // offset 4, "hello". Without a zero the line is empty.
    frame.name = frame.body.c_str();
    frame.line =
        frame.name.size() < frame.body.size() ? frame.body.c_str() + frame.name.size() + 1 : "";
    m_frames.push_back(frame);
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
