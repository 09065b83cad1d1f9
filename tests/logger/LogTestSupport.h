#pragma once

#include "BkLogHandler.h"
#include "BkLogRecord.h"
#include "TempDir.h"
#include "TextFile.h"

#include <cstdint>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Seconds since 1970 of a UTC calendar time; the tests run with TZ=UTC, so it is local time too.
int64_t UtcTime(int year, int month, int day, int hour, int minute, int second);

// Installs a fixed log clock for the scope.
class ScopedLogClock {
public:
  explicit ScopedLogClock(int64_t now);
  ~ScopedLogClock();
  ScopedLogClock(const ScopedLogClock&) = delete;
  ScopedLogClock& operator=(const ScopedLogClock&) = delete;
  static void Set(int64_t now);
};

BkLogRecord MakeRecord(BkLogger* logger, int level, const std::string& message, int64_t time);

// Captures the standard output and error streams for the scope.
class CapturedConsole {
public:
  CapturedConsole()
      : m_out(std::cout.rdbuf(m_outText.rdbuf())), m_err(std::cerr.rdbuf(m_errText.rdbuf())) {}
  ~CapturedConsole() {
    std::cout.rdbuf(m_out);
    std::cerr.rdbuf(m_err);
  }
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;
  std::string Out() const { return m_outText.str(); }
  std::string Err() const { return m_errText.str(); }

private:
  std::stringstream m_outText, m_errText;
  std::streambuf* m_out;
  std::streambuf* m_err;
};

// Records what it is given; `onHandle` runs inside Handle.
class RecordingHandler : public BkLogHandler {
public:
  explicit RecordingHandler(std::string name = "", int* deletions = nullptr)
      : m_name(std::move(name)), m_deletions(deletions) {}
  ~RecordingHandler() override {
    if (m_deletions) ++*m_deletions;
  }
  void Handle(const BkLogRecord& record) override;
  void Open() override { ++opens; }

  std::vector<BkLogRecord> records;
  int opens = 0;
  std::function<void()> onHandle;
  // Appended to on every Handle, shared between handlers to see the order of calls.
  std::vector<std::string>* journal = nullptr;

private:
  std::string m_name;
  int* m_deletions;
};
