/*
 * An in-memory logger that lets a test read back, in order, the level and text of each record
 * passed to it.
 */
#pragma once

#include "BkLogRecord.h"
#include "BkLogger.h"

#include <string>
#include <utility>
#include <vector>

// Enables the levels from `threshold` up and keeps what is logged.
class RecordingLogger : public BkLogger {
public:
  explicit RecordingLogger(int threshold) : m_threshold(threshold) {}

  void Open() override {}
  // Does not look at the threshold: a caller has to ask the Enabled methods first. The text is
  // copied into a string, so the caller's buffer may go afterwards.
  void Log(int level, const char* text) override { lines.emplace_back(level, text); }
  bool IsTraceEnabled() override { return m_threshold <= BK_LOG_TRACE; }
  bool IsDebugEnabled() override { return m_threshold <= BK_LOG_DEBUG; }
  bool IsInfoEnabled() override { return m_threshold <= BK_LOG_INFO; }
  bool IsWarnEnabled() override { return m_threshold <= BK_LOG_WARN; }
  bool IsErrorEnabled() override { return m_threshold <= BK_LOG_ERROR; }
  bool IsFatalEnabled() override { return m_threshold <= BK_LOG_FATAL; }
  const char* GetName() override { return "recording"; }

  std::vector<std::pair<int, std::string>> lines;

private:
  int m_threshold;
};
