#include "BkLogRecord.h"

const char* const g_logLevelNames[BK_LOG_LEVEL_COUNT] = {
    "ALL", "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "OFF",
};

const char* BkLogLevelName(int level) {
  return level >= 0 && level < BK_LOG_LEVEL_COUNT ? g_logLevelNames[level] : nullptr;
}
