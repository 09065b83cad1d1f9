#pragma once

#include "ReservedPort.h"
#include "WireFrames.h"

#include <memory>
#include <string>
#include <vector>

// A log server of the tests' own on 127.0.0.1: accepts every connection, cuts what it receives
// into frames and keeps every frame in order of arrival.
class LogServer {
public:
  // A remote log message: the program's name and one line, each zero-terminated.
  struct Frame : WireFrame {
    std::string name;
    std::string line;
  };

  // On a port of its own, held while the server lives, stopped or not.
  LogServer();
  // On the fixed `port`, which only listening holds: others may take it while it is stopped.
  explicit LogServer(unsigned short port);
  ~LogServer() { Stop(); }
  LogServer(const LogServer&) = delete;
  LogServer& operator=(const LogServer&) = delete;

  unsigned short Port() const { return m_port; }
  // Listens; waits up to 90 s while another program holds the port (a closed connection keeps
  // it for a minute).
  bool Start();
  // Closes the listener and every connection.
  void Stop();
  // Accepts what is waiting and reads what has arrived; never blocks.
  void Poll();
  // Writes raw bytes to the newest connection.
  bool SendToClient(const std::string& bytes);

  const std::vector<Frame>& Frames() const { return m_frames; }
  std::vector<std::string> Lines() const;
  int Accepted() const { return m_accepted; }

private:
  struct Client {
    int fd;
    std::string input;
  };
  void CutFrames(Client& client);

  std::unique_ptr<ReservedPort> m_reserved;
  unsigned short m_port;
  int m_listener = -1;
  std::vector<Client> m_clients;
  std::vector<Frame> m_frames;
  int m_accepted = 0;
};
