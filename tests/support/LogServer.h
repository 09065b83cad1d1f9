#pragma once

#include <functional>
#include <set>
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
  // This process reached another program's listener on the port: a test run outside this one
  // uses it too, and what the test sees is not the handler's doing.
  bool ForeignServerSeen() const { return m_foreignServerSeen; }

private:
  struct Client {
    int fd;
    std::string input;
  };
  void CutFrames(Client& client);
  void CheckForeignServer();

  int m_socket = -1;  // bound to the port
  bool m_listening = false;
  std::vector<Client> m_clients;
  std::vector<Frame> m_frames;
  int m_accepted = 0;
  std::set<unsigned short> m_acceptedPorts;  // peer ports of every connection accepted
  std::set<unsigned short> m_unknownPorts;   // connected but not accepted at the last check
  bool m_foreignServerSeen = false;
  unsigned m_polls = 0;
};
