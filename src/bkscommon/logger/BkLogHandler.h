#pragma once

#include "BkLogRecord.h"

// A log output. Loggers point at handlers but never own them.
class BkLogHandler {
public:
  virtual ~BkLogHandler() = default;
  virtual void Handle(const BkLogRecord& record) = 0;
  virtual void Open() = 0;
};
