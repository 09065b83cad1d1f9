#pragma once

// What all code logs through. Callers test the level first and build the text only when it is
// enabled; Log itself does not filter.
class BkLogger {
public:
  virtual ~BkLogger() = default;
  virtual void Open() = 0;
  virtual void Log(int level, const char* text) = 0;
  virtual bool IsTraceEnabled() = 0;
  virtual bool IsDebugEnabled() = 0;
  virtual bool IsInfoEnabled() = 0;
  virtual bool IsWarnEnabled() = 0;
  virtual bool IsErrorEnabled() = 0;
  virtual bool IsFatalEnabled() = 0;
  virtual const char* GetName() = 0;
};
