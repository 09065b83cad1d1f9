#include "BkFileLogHandler.h"

#include "BkLogClock.h"
#include "BkLogLayout.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

bool SameMonth(const struct tm& a, const struct tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon;
}

bool SameDay(const struct tm& a, const struct tm& b) {
  return SameMonth(a, b) && a.tm_mday == b.tm_mday;
}

std::string FormatTime(const char* format, const struct tm& time) {
  char buffer[64] = {};
  strftime(buffer, sizeof buffer, format, &time);
  return buffer;
}

}  // namespace

BkFileLogHandler::BkFileLogHandler(BkLogLayout* layout, const std::string& dir,
                                   const std::string& name, int policy)
    : m_layout(layout), m_name(name), m_dir(dir), m_policy(policy) {
  BkScopedLock lock(&m_lock);
  if (!m_dir.empty() && m_dir.back() != '/') m_dir += '/';
  m_fileTime = BkLocalTime(BkLogNow());
  OpenFile();
}

BkFileLogHandler::~BkFileLogHandler() {
  BkScopedLock lock(&m_lock);
  CloseFile();
}

void BkFileLogHandler::Handle(const BkLogRecord& record) {
  BkScopedLock lock(&m_lock);
  if (NeedNewFile(record.localTime)) {
    m_fileTime = record.localTime;
    OpenFile();
  }
  // One stream serves every record: building a stream per line costs more than writing it.
  m_line.str(std::string());
  m_line.clear();
  m_line.flags(std::ios::dec | std::ios::skipws);
  m_layout->Format(m_line, record);
  m_file.Write(m_line.str());
}

void BkFileLogHandler::OpenFile() {
  CloseFile();
  std::string path = m_dir + m_name;
  AppendFileSuffix(path);
  if (!m_file.Open(path)) {
    fprintf(stderr, "Can't open log file: %s\n", path.c_str());
    exit(-1);
  }
  std::stringstream header;
  m_layout->WriteHeader(header);
  m_file.Write(header.str());
}

void BkFileLogHandler::CloseFile() {
  if (!m_file.IsOpen()) return;
  std::stringstream footer;
  m_layout->WriteFooter(footer);
  m_file.Write(footer.str());
  m_file.Close();
}

bool BkFileLogHandler::NeedNewFile(const struct tm& time) const {
  if (m_policy & LOG_POLICY_SINGLE) return false;
  if (m_policy & LOG_POLICY_DAILY) return !SameDay(time, m_fileTime);
  if (m_policy & LOG_POLICY_WEEKLY) {
    if (time.tm_year != m_fileTime.tm_year) return true;
    if (SameDay(time, m_fileTime)) return false;
    return FormatTime("%W", time) != FormatTime("%W", m_fileTime);
  }
  return !SameMonth(time, m_fileTime);
}

void BkFileLogHandler::AppendFileSuffix(std::string& path) const {
  if (!(m_policy & LOG_POLICY_SINGLE)) {
    const char* format = (m_policy & LOG_POLICY_DAILY)    ? "_%Y-%m-%d"
                         : (m_policy & LOG_POLICY_WEEKLY) ? "_%Y-%W"
                                                          : "_%Y-%m";
    path += FormatTime(format, m_fileTime);
  }
  if (m_policy & LOG_POLICY_PROCESS) path += "_" + std::to_string(getpid());
  path += m_layout->GetProperty("ext");
}
