#include "LogTestSupport.h"

#include "BkLogClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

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

const ::testing::Environment* const g_utc =
    ::testing::AddGlobalTestEnvironment(new UtcEnvironment);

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

TempDir::TempDir() {
  char pattern[] = "/tmp/bklog-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) ADD_FAILURE() << "mkdtemp failed";
  m_path = made ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (m_path != "/tmp") std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempDir::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RecordingHandler::Handle(const BkLogRecord& record) {
  records.push_back(record);
  if (journal) journal->push_back(m_name + ":" + record.message);
  if (onHandle) onHandle();
}
