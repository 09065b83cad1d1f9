#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class BkLogger;

// Log levels. ALL and OFF are only logger levels: nothing is logged at them.
enum : int {
  BK_LOG_ALL = 0,
  BK_LOG_TRACE = 1,
  BK_LOG_DEBUG = 2,
  BK_LOG_INFO = 3,
  BK_LOG_WARN = 4,
  BK_LOG_ERROR = 5,
  BK_LOG_FATAL = 6,
  BK_LOG_OFF = 7,
};
constexpr int BK_LOG_LEVEL_COUNT = 8;

// Level names indexed by level: "ALL" ... "OFF".
extern const char* const g_logLevelNames[BK_LOG_LEVEL_COUNT];

// The name of `level`, or null when it lies outside 0 to 7.
const char* BkLogLevelName(int level);

// One logged event; lives on the stack of BkLogger::Log while the handlers run.
struct BkLogRecord {
  BkLogger* logger = nullptr;
  int level = 0;
  std::string message;
  struct tm localTime = {};
  int64_t time = 0;  // seconds since 1970-01-01 UTC; localTime is computed from it
};
