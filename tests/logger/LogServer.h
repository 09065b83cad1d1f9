#pragma once

#include <functional>
#include <string>
#include <vector>

// A log server of the tests' own on 127.0.0.1:50001: accepts the connections of this process,
// cuts what they send into frames and keeps every frame in order of arrival.
class LogServer {
public:
  struct Frame {
    std::string raw;  // the whole frame, header included
    unsigned short opcode = 0;
    std::string name;
    std::string line;
  };

  LogServer() = default;
  ~LogServer() { Release(); }
  LogServer(const LogServer&) = delete;
  LogServer& operator=(const LogServer&) = delete;

  // Binds the port without listening: connects are refused, and no other program can take
  // the port while the test runs.
  bool Reserve();
  // Listens, reserving the port first when needed.
  bool Start();
  // Closes the listener and every connection, keeping the port reserved.
  void Stop();
  // Closes everything and frees the port.
  void Release();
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

  int m_socket = -1;  // bound to the port
  bool m_listening = false;
  std::vector<Client> m_clients;
  std::vector<Frame> m_frames;
  int m_accepted = 0;
};
