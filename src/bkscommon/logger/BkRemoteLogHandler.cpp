/*
 * Sends each formatted line as a packet to a log server on the local machine, and queues lines
 * while no session is live. Open creates a session and starts an asynchronous connect; the
 * session's OnConnect then flushes the queue, and its OnDisconnect marks it ended and opens the
 * root logger again. A session that is replaced is retired and deleted later from a timer, because
 * Open can run inside that session's own callback.
 */
#include "BkRemoteLogHandler.h"

#include "BkDataSection.h"
#include "BkIOReactor.h"
#include "BkLoggerManager.h"
#include "BkNetUtils.h"
#include "BkSocketConnector.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace {

constexpr unsigned int kSessionInputSize = 4096;
constexpr unsigned int kSessionOutputSize = 16384;

// The port 1 to 65535 that `text` spells in decimal digits alone, or 0.
unsigned short ParsePort(const char* text) {
  unsigned long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = value * 10 + static_cast<unsigned long>(*c - '0');
    // Checking after every digit keeps the value from overflowing: "70000" is refused at its last
    // digit. Empty text and "0" also end up as 0.
    if (value > 65535) return 0;
  }
  return static_cast<unsigned short>(value);
}

}  // namespace

bool BkIsSelfConnection(unsigned int fd) {
  sockaddr_in local = {}, peer = {};
  socklen_t localSize = sizeof local, peerSize = sizeof peer;
  if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
      getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
    // When either address cannot be read, the connection counts as an ordinary one.
    return false;
  }
  // An ordinary local connection has equal addresses but different ports, such as 40000 to 50001,
  // so both must match.
  return local.sin_family == AF_INET && peer.sin_family == AF_INET &&
         local.sin_addr.s_addr == peer.sin_addr.s_addr && local.sin_port == peer.sin_port;
}

BkRemoteLogSession::BkRemoteLogSession(BkIOReactor* reactor, BkRemoteLogHandler* handler)
    : BkPacketSocket(reactor, kSessionInputSize, kSessionOutputSize), m_handler(handler) {}

void BkRemoteLogSession::OnConnect() {
  // m_ended must be set before Open is called, since Open returns at once while the current
  // session has not ended. This object outlives the call because Open only retires it.
  if (BkIsSelfConnection(GetHandle())) {
    // Nothing listens on the port: give this connection up and try again with a new session.
    m_ended = true;
    m_handler->Open();
    return;
  }
  m_live = true;
  m_handler->FlushPending(this);
}

void BkRemoteLogSession::OnDisconnect(bool) {
  m_live = false;
  m_ended = true;
  BkLoggerManager::GetRootLogger()->Open();
}

void BkRemoteLogSession::OnError(int, const char*) {}

void BkRemoteLogSession::OnPacket(BkPacket*) {}

BkRemoteLogHandler::BkRemoteLogHandler(BkIOReactor* reactor, const std::string& appName)
    : m_connector(new BkSocketConnector(reactor)),
      m_reactor(reactor),
      m_serverPort(ServerPort()),
      m_name(appName),
      m_reaper(reactor, reactor->NewTimer(nullptr, nullptr)) {}

// Members would otherwise be destroyed in reverse order of declaration, with the connector going
// after the sessions it refers to.
BkRemoteLogHandler::~BkRemoteLogHandler() {
  m_connector.reset();  // first: it drops every queued connect, and those name sessions
  m_session.reset();
  m_retired.clear();
}

void BkRemoteLogHandler::SetFormat(const std::string& pattern) {
  if (!pattern.empty()) m_layout.SetProperty("format", pattern);
}

void BkRemoteLogHandler::Handle(const BkLogRecord& record) {
  std::stringstream line;
  m_layout.Format(line, record);
  if (IsConnected()) {
    Send(m_session.get(), line.str());
    return;
  }
  // The line was formatted before queueing, so it keeps the time and thread of its record however
  // late it is sent. With 10000 lines waiting, a new one pushes out the oldest.
  m_pendingLines.push_back(line.str());
  if (m_pendingLines.size() > kMaxPendingLines) m_pendingLines.pop_front();
}

void BkRemoteLogHandler::Open() {
  if (m_session && !m_session->HasEnded()) return;
  sockaddr_in address;
  // The address is made before the old session is retired, so a failure here leaves the ended
  // session in place and a later Open can try again.
  if (!BkNetUtils::TcpAddress("127.0.0.1", m_serverPort, &address)) return;
  if (m_session) Retire(std::move(m_session));
  m_session = std::make_unique<BkRemoteLogSession>(m_reactor, this);
  if (!m_connector->StartAsyncConnect(m_session.get(), reinterpret_cast<sockaddr*>(&address))) {
    // Moving the session out leaves m_session null, so lines go on being queued and the next Open
    // starts afresh.
    Retire(std::move(m_session));
  }
}

void BkRemoteLogHandler::FlushPending(BkRemoteLogSession* session) {
  for (const std::string& line : m_pendingLines) Send(session, line);
  m_pendingLines.clear();
}

unsigned short BkRemoteLogHandler::ServerPort() {
  const char* setting = std::getenv(kServerPortSetting);
  if (setting == nullptr) return kServerPort;
  const unsigned short port = ParsePort(setting);
  if (port != 0) return port;
  std::fprintf(stderr, "%s=%s is not a port; the log server stays at port %u\n", kServerPortSetting,
               setting, static_cast<unsigned>(kServerPort));
  return kServerPort;
}

void BkRemoteLogHandler::Send(BkRemoteLogSession* session, const std::string& line) {
  BkPacket packet(kOpcode);
  packet.AppendType(m_name.c_str());
  packet.AppendType(line.c_str());
  session->SendPacket(&packet);
}

void BkRemoteLogHandler::Retire(std::unique_ptr<BkRemoteLogSession> session) {
  m_connector->Stop(session.get());
  m_retired.push_back(std::move(session));
  // Bound here rather than at construction: the application makes its handlers before it
  // initialises the loop, and an event bound then has no base to run on.
  if (!m_reactor->IsTimerPending(m_reaper.Get())) {
    m_reaper.SetEvent<&BkRemoteLogHandler::DeleteRetired>(-1, 0, this);
  }
  // A zero delay lets the current callback return before the timer fires. Sessions retired in the
  // meantime are deleted together.
  const timeval now = {0, 0};
  m_reactor->AddTimer(m_reaper.Get(), &now);
}

void BkRemoteLogHandler::DeleteRetired() { m_retired.clear(); }

BkLogHandler* BkRemoteLogHandlerFactory::CreateHandler(BkDataSection* element) {
  BkRemoteLogHandler* handler = new BkRemoteLogHandler(m_reactor, m_name);
  handler->SetFormat(element->GetValue());
  return handler;
}
