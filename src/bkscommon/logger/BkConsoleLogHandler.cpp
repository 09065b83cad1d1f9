#include "BkConsoleLogHandler.h"

#include <iostream>
#include <sstream>

const char* const g_logLevelColors[BK_LOG_LEVEL_COUNT] = {
    "\033[0m",    "\033[0;36m", "\033[1;37m", "\033[0;32m",
    "\033[1;33m", "\033[1;35m", "\033[1;31m", "\033[0m",
};

namespace {

const char* const kColorReset = "\033[0m";

}  // namespace

BkConsoleLogHandler::~BkConsoleLogHandler() {
  if (!m_colored) return;
  std::cout << kColorReset;
  std::cerr << kColorReset;
}

void BkConsoleLogHandler::Handle(const BkLogRecord& record) {
  std::stringstream line;
  if (m_colored && BkLogLevelName(record.level)) line << g_logLevelColors[record.level];
  m_layout.Format(line, record);
  std::cout << line.str();
  if (m_colored) {
    std::cout << kColorReset;
    std::cerr << kColorReset;
  }
  std::cout.flush();
}

void BkConsoleLogHandler::SetFormat(const std::string& pattern) {
  if (!pattern.empty()) m_layout.SetProperty("format", pattern);
}
