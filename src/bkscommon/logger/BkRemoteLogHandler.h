#pragma once

#include "BkEvent.h"
#include "BkLogHandler.h"
#include "BkLogHandlerFactory.h"
#include "BkPacketSocket.h"
#include "BkPatternLayout.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class BkIOReactor;
class BkRemoteLogHandler;
class BkSocketConnector;

// The connection to the log server. What the server sends is framed and dropped.
class BkRemoteLogSession : public BkPacketSocket {
public:
  BkRemoteLogSession(BkIOReactor* reactor, BkRemoteLogHandler* handler);

  void OnConnect() override;
  // Opens the root logger again, which reconnects its remote handlers.
  void OnDisconnect(bool timedOut) override;
  void OnError(int code, const char* text) override;
  void OnPacket(BkPacket* packet) override;

  // Connected to the log server and not yet disconnected.
  bool IsLive() const { return m_live; }
  // Disconnected, or given up on; a new session takes its place.
  bool HasEnded() const { return m_ended; }

private:
  BkRemoteLogHandler* m_handler;
  bool m_live = false;
  bool m_ended = false;
};

// Sends every line to the log server on 127.0.0.1:50001 (BK_LOG_SERVER_PORT moves it, for
// tests) as a frame of opcode 41000 holding the program name and the line. Lines wait in a
// bounded queue, oldest first, while no connection is open; the queue goes out first once one
// opens.
class BkRemoteLogHandler : public BkLogHandler {
public:
  static constexpr unsigned short kOpcode = 41000;
  static constexpr unsigned short kServerPort = 50001;
  static constexpr const char* kServerPortSetting = "BK_LOG_SERVER_PORT";
  // Past this the oldest waiting lines are dropped, so a log server that never comes cannot
  // exhaust the memory.
  static constexpr std::size_t kMaxPendingLines = 10000;

  BkRemoteLogHandler(BkIOReactor* reactor, const std::string& appName);
  // Closes the connection and frees every event; the reactor must still exist.
  ~BkRemoteLogHandler() override;
  BkRemoteLogHandler(const BkRemoteLogHandler&) = delete;
  BkRemoteLogHandler& operator=(const BkRemoteLogHandler&) = delete;

  void Handle(const BkLogRecord& record) override;
  // Starts connecting; changes nothing while a session is open or still connecting.
  void Open() override;

  // An empty pattern keeps the current one.
  void SetFormat(const std::string& pattern);
  bool IsConnected() const { return m_session && m_session->IsLive(); }
  std::size_t GetPendingCount() const { return m_pendingLines.size(); }

  // Sends the waiting lines on `session`, oldest first, and empties the queue.
  void FlushPending(BkRemoteLogSession* session);

  // kServerPort, or the port the environment setting kServerPortSetting names when it is set;
  // tests run their own log server there. Any other value is refused with a warning on stderr.
  static unsigned short ServerPort();

private:
  void Send(BkRemoteLogSession* session, const std::string& line);
  // The session is deleted on the next loop pass, outside its own callbacks.
  void Retire(std::unique_ptr<BkRemoteLogSession> session);
  void DeleteRetired();

  BkPatternLayout m_layout;
  std::unique_ptr<BkSocketConnector> m_connector;
  BkIOReactor* m_reactor;
  unsigned short m_serverPort;
  std::unique_ptr<BkRemoteLogSession> m_session;
  std::string m_name;
  std::deque<std::string> m_pendingLines;
  std::vector<std::unique_ptr<BkRemoteLogSession>> m_retired;
  BkEvent m_reaper;
};

// "remote": a remote handler on the reactor given.
class BkRemoteLogHandlerFactory : public BkLogHandlerFactory {
public:
  BkRemoteLogHandlerFactory(const std::string& appName, BkIOReactor* reactor)
      : BkLogHandlerFactory(appName), m_reactor(reactor) {}
  const char* GetName() override { return "remote"; }
  BkLogHandler* CreateHandler(BkDataSection* element) override;

private:
  BkIOReactor* m_reactor;
};

// True when the connected descriptor's local and peer addresses are the same: a connect to a
// port of the ephemeral range that nothing listens on can end up connected to itself.
bool BkIsSelfConnection(unsigned int fd);
