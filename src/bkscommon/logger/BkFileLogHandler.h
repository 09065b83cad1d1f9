#pragma once

#include "BkCriticalSection.h"
#include "BkLogFile.h"
#include "BkLogHandler.h"

#include <ctime>
#include <memory>
#include <sstream>
#include <string>

class BkLogLayout;

// File policy flags. Of single, daily and weekly the first present decides; without any of them
// the file is monthly. "process" adds the process id to the name.
enum : int {
  LOG_POLICY_SINGLE = 0x01,
  LOG_POLICY_DAILY = 0x02,
  LOG_POLICY_WEEKLY = 0x04,
  LOG_POLICY_MONTHLY = 0x08,
  LOG_POLICY_PROCESS = 0x10,
};

// Appends formatted records to dir + name + date suffix [+ "_" pid] + ext and moves on to a
// new file when a record's date leaves the current file's day, week or month. A file that
// cannot be opened, or a name that is no regular file, ends the process with
// "Can't open log file: <path>" and status -1.
class BkFileLogHandler : public BkLogHandler {
public:
  // Takes ownership of `layout`; opens the first file, dated now.
  BkFileLogHandler(BkLogLayout* layout, const std::string& dir, const std::string& name,
                   int policy);
  ~BkFileLogHandler() override;
  BkFileLogHandler(const BkFileLogHandler&) = delete;
  BkFileLogHandler& operator=(const BkFileLogHandler&) = delete;

  void Handle(const BkLogRecord& record) override;
  void Open() override {}

private:
  void OpenFile();
  void CloseFile();
  bool NeedNewFile(const struct tm& time) const;
  // The date suffix of the current file time, the process id when asked for, and the extension.
  void AppendFileSuffix(std::string& path) const;

  std::unique_ptr<BkLogLayout> m_layout;
  BkLogFile m_file;
  std::stringstream m_line;  // the record being written, under m_lock
  std::string m_name;
  std::string m_dir;
  int m_policy;
  struct tm m_fileTime = {};
  BkCriticalSection m_lock;
};
