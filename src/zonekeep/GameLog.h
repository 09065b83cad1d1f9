#pragma once

#include "BkLogRecord.h"
#include "BkLogger.h"

#include <sstream>

namespace Brask {

// Asks the logger whether `level` (BK_LOG_TRACE to BK_LOG_FATAL) is enabled.
bool IsLevelEnabled(BkLogger* logger, int level);

// Writes the parts, streamed one after the other, as one line at `level` when the logger has
// that level enabled; nothing is formatted otherwise.
template <typename... Parts>
void LogLine(BkLogger* logger, int level, const Parts&... parts) {
  if (!IsLevelEnabled(logger, level)) {
    return;
  }
  std::ostringstream text;
  (text << ... << parts);
  logger->Log(level, text.str().c_str());
}

}  // namespace Brask
