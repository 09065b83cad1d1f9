#pragma once

#include "BkIOReactor.h"
#include "BkLoggerImpl.h"
#include "BkRemoteLogHandler.h"
#include "LogServer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

// A remote handler with the pattern "$S" on the root logger, the loop it runs on, and the log
// server it sends to.
class RemoteLogFixture : public ::testing::Test {
protected:
  // The server holds a port of its own, which the handler is given through BK_LOG_SERVER_PORT.
  RemoteLogFixture() = default;
  // The server is on the fixed `port`, and the handler is left to its own choice.
  explicit RemoteLogFixture(unsigned short port) : m_server(port), m_ownPort(false) {}

  void SetUp() override;
  void TearDown() override;

  // Runs the loop and the server until `done` holds or `seconds` have passed.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 5);
  void Pump(double seconds);
  bool PumpUntilFrames(std::size_t count, double seconds = 5);
  bool PumpUntilConnected();
  void Log(const char* text);

  BkIOReactor m_reactor;
  LogServer m_server;
  BkRemoteLogHandler* m_handler = nullptr;
  BkLoggerImpl* m_root = nullptr;

private:
  bool m_ownPort = true;
};
