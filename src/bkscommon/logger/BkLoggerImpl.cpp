#include "BkLoggerImpl.h"

#include "BkLogClock.h"

void BkLoggerImpl::Open() {
  if (!GetListeners().empty()) NotifyAll(&BkLogHandler::Open);
}

void BkLoggerImpl::Log(int level, const char* text) {
  if (GetListeners().empty()) return;
  BkLogRecord record;
  record.logger = this;
  record.level = level;
  record.message = text;
  record.time = BkLogNow();
  record.localTime = BkLocalTime(record.time);
  NotifyAll(&BkLogHandler::Handle, record);
}
