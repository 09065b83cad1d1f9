/*
 * Sets up and drives the remote handler, its event loop and the test server on one thread. Each
 * turn of the loop also polls the server, so tests must wait through the pump methods for either
 * side to progress.
 */
#include "RemoteLogFixture.h"

#include "BkLoggerManager.h"
#include "ReactorPump.h"

#include <cstdlib>
#include <string>

namespace {

const char kPortSetting[] = "BK_LOG_SERVER_PORT";

}  // namespace

void RemoteLogFixture::SetUp() {
  if (m_ownPort) {
    setenv(kPortSetting, std::to_string(m_server.Port()).c_str(), 1);
  } else {
    unsetenv(kPortSetting);
  }
  // Made before the loop is initialised, as the application makes it while reading its logging
  // configuration.
  m_handler = new BkRemoteLogHandler(&m_reactor, "Zonekeep");
  ASSERT_TRUE(m_reactor.Initialize());
  m_handler->SetFormat("$S");
  m_root = BkLoggerManager::GetRootLogger();
  m_root->AddHandler(m_handler);
}

void RemoteLogFixture::TearDown() {
  // The root logger was given the raw handler pointer, so it is shut down before the handler is
  // deleted.
  BkLoggerManager::Shutdown();
  delete m_handler;  // before the reactor that made its events
  unsetenv(kPortSetting);
}

bool RemoteLogFixture::PumpUntil(const std::function<bool()>& done, double seconds) {
  // The leading colons pick the free function; without them the name would mean this method.
  return ::PumpUntil(
      m_reactor,
      [&] {
        m_server.Poll();
        return done();
      },
      seconds);
}

void RemoteLogFixture::Pump(double seconds) {
  // The condition never holds, so the loop runs for the full time.
  PumpUntil([] { return false; }, seconds);
}

bool RemoteLogFixture::PumpUntilFrames(std::size_t count, double seconds) {
  return PumpUntil([&] { return m_server.Frames().size() >= count; }, seconds);
}

bool RemoteLogFixture::PumpUntilConnected() {
  return PumpUntil([&] { return m_handler->IsConnected(); });
}

void RemoteLogFixture::Log(const char* text) { m_root->Log(BK_LOG_INFO, text); }
