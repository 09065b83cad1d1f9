#pragma once

#include "BkLogHandler.h"
#include "BkPatternLayout.h"

// ANSI colour escapes indexed by level, used when the console handler is coloured.
extern const char* const g_logLevelColors[BK_LOG_LEVEL_COUNT];

// Writes each record as one line to the standard output stream and flushes it.
class BkConsoleLogHandler : public BkLogHandler {
public:
  BkConsoleLogHandler() = default;
  ~BkConsoleLogHandler() override;
  BkConsoleLogHandler(const BkConsoleLogHandler&) = delete;
  BkConsoleLogHandler& operator=(const BkConsoleLogHandler&) = delete;

  void Handle(const BkLogRecord& record) override;
  void Open() override {}

  // An empty pattern keeps the current one.
  void SetFormat(const std::string& pattern);
  void SetColored(bool colored) { m_colored = colored; }

private:
  BkPatternLayout m_layout;
  bool m_colored = false;
};
