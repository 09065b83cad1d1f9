#include "LogTestSupport.h"

#include "BkLogClock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int64_t g_now = 0;

int64_t FixedClock() { return g_now; }

// Every test of the suite sees UTC as local time, so calendar times in tests are exact.
class UtcEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

const ::testing::Environment* const g_utc = ::testing::AddGlobalTestEnvironment(new UtcEnvironment);

}  // namespace

int64_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<int64_t>(timegm(&t));
}

ScopedLogClock::ScopedLogClock(int64_t now) { Set(now); }

ScopedLogClock::~ScopedLogClock() { BkSetLogClock(nullptr); }

void ScopedLogClock::Set(int64_t now) {
  g_now = now;
  BkSetLogClock(FixedClock);
}

BkLogRecord MakeRecord(BkLogger* logger, int level, const std::string& message, int64_t time) {
  BkLogRecord record;
  record.logger = logger;
  record.level = level;
  record.message = message;
  record.time = time;
  record.localTime = BkLocalTime(time);
  return record;
}

void RecordingHandler::Handle(const BkLogRecord& record) {
  records.push_back(record);
  if (journal) journal->push_back(m_name + ":" + record.message);
  if (onHandle) onHandle();
}
