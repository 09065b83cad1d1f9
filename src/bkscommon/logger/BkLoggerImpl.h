/*
 * Keeps a name, a level and a list of handlers, and tells whether a level is enabled by comparing
 * it with its own. Log makes no such check, so filtering is up to the caller. Copying a logger
 * copies the handler pointers, so both loggers then write to the same handlers.
 */
#pragma once

#include "BkLogHandler.h"
#include "BkLogger.h"
#include "BkObservable.h"

#include <string>

// A named logger with a level and an ordered list of handlers it does not own.
class BkLoggerImpl : public BkObservable<BkLogHandler, BkListenerCompareByPointer<BkLogHandler>>,
                     public BkLogger {
public:
  BkLoggerImpl() = default;
  BkLoggerImpl(const BkLoggerImpl& other) = default;
  BkLoggerImpl& operator=(const BkLoggerImpl& other) = default;
  ~BkLoggerImpl() override = default;

  void SetName(const char* name) { m_name = name ? name : ""; }
  void SetLevel(int level) { m_level = level; }
  int GetLevel() const { return m_level; }
  void AddHandler(BkLogHandler* handler) { AddListener(handler); }
  void RemoveHandler(BkLogHandler* handler) { RemoveListener(handler); }

  void Open() override;
  // Hands the record to every handler whatever the logger's level.
  void Log(int level, const char* text) override;
  // With the level at BK_LOG_WARN, the trace, debug and info queries are false, while warn, error
  // and fatal are true.
  bool IsTraceEnabled() override { return m_level <= BK_LOG_TRACE; }
  bool IsDebugEnabled() override { return m_level <= BK_LOG_DEBUG; }
  bool IsInfoEnabled() override { return m_level <= BK_LOG_INFO; }
  bool IsWarnEnabled() override { return m_level <= BK_LOG_WARN; }
  bool IsErrorEnabled() override { return m_level <= BK_LOG_ERROR; }
  bool IsFatalEnabled() override { return m_level <= BK_LOG_FATAL; }
  // The pointer stays valid only until the next SetName or the logger's destruction.
  const char* GetName() override { return m_name.c_str(); }

private:
  int m_level = BK_LOG_OFF;
  std::string m_name;
};
