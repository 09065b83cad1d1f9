/*
 * Maps a BK_LOG level number to the logger's matching query, so LogLine can skip formatting for a
 * disabled level.
 */
#include "GameLog.h"

namespace Brask {

bool IsLevelEnabled(BkLogger* logger, int level) {
  switch (level) {
    case BK_LOG_TRACE: return logger->IsTraceEnabled();
    case BK_LOG_DEBUG: return logger->IsDebugEnabled();
    case BK_LOG_INFO: return logger->IsInfoEnabled();
    case BK_LOG_WARN: return logger->IsWarnEnabled();
    case BK_LOG_ERROR: return logger->IsErrorEnabled();
    case BK_LOG_FATAL: return logger->IsFatalEnabled();
    // A number outside the six levels counts as disabled, so LogLine writes nothing for it.
    default: return false;
  }
}

}  // namespace Brask
