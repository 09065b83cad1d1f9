#include "GameLog.h"

namespace Brask {

bool IsLevelEnabled(BkLogger* logger, int level) {
  switch (level) {
    case LOG_DEBUG:
      return logger->IsDebugEnabled();
    case LOG_INFO:
      return logger->IsInfoEnabled();
    case LOG_FATAL:
      return logger->IsFatalEnabled();
    default:
      return false;
  }
}

}  // namespace Brask
