#include "BkPatternConverter.h"

#include "BkLogger.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

BkPatternConverter::BkPatternConverter(const std::string& option) : m_option(option) {
  if (!m_option.empty()) {
    std::istringstream in(m_option);
    int width = 0;
    in >> width;  // stays 0 without a number; a number beyond int gives int's limit
    m_width = std::clamp(width, -kMaxWidth, kMaxWidth);
  }
}

void BkPatternConverter::Convert(std::stringstream* out, const BkLogRecord&) {
  if (!m_option.empty()) *out << m_option;
}

void BkPatternConverter::ApplyWidth(std::stringstream* out) const {
  if (m_width == 0) return;
  out->fill(' ');
  if (m_width > 0) {
    out->setf(std::ios::left, std::ios::adjustfield);
    out->width(m_width);
  } else {
    out->setf(std::ios::right, std::ios::adjustfield);
    out->width(-static_cast<std::streamsize>(m_width));
  }
}

void BkPatternConverter::WriteField(std::stringstream* out, const char* text) const {
  ApplyWidth(out);
  *out << text;
}

void BkCatalogPatternConverter::Convert(std::stringstream* out, const BkLogRecord& record) {
  WriteField(out, record.logger ? record.logger->GetName() : "");
}

namespace {

bool SameSecond(const struct tm& a, const struct tm& b) {
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
         a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
         a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst;
}

// A date text as one converter formatted it last on this thread.
struct CachedDate {
  uint64_t converter = 0;  // 0: none
  struct tm time = {};
  std::size_t length = 0;
  char text[128] = {};
};

// Lines come many to the second, so each thread keeps the last text of a few converters: one
// line usually passes through several handlers, each with its own layout.
constexpr std::size_t kCachedDates = 8;
thread_local CachedDate t_cachedDates[kCachedDates];

std::atomic<uint64_t> g_nextDateConverter{1};

}  // namespace

BkDateTimePatternConverter::BkDateTimePatternConverter(const std::string& option)
    : BkPatternConverter(option), m_id(g_nextDateConverter++) {}

void BkDateTimePatternConverter::Convert(std::stringstream* out, const BkLogRecord& record) {
  CachedDate& cached = t_cachedDates[m_id % kCachedDates];
  if (cached.converter != m_id || !SameSecond(cached.time, record.localTime)) {
    // A text that does not fit, or an empty format, writes nothing.
    cached.length = strftime(cached.text, sizeof cached.text, m_option.c_str(), &record.localTime);
    cached.time = record.localTime;
    cached.converter = m_id;
  }
  out->write(cached.text, static_cast<std::streamsize>(cached.length));
}

void BkLevelPatternConverter::Convert(std::stringstream* out, const BkLogRecord& record) {
  const char* name = BkLogLevelName(record.level);
  WriteField(out, name ? name : "");
}

void BkMessagePatternConverter::Convert(std::stringstream* out, const BkLogRecord& record) {
  ApplyWidth(out);
  *out << record.message;
}

void BkThreadPatternConverter::Convert(std::stringstream* out, const BkLogRecord&) {
  thread_local const pid_t tid = gettid();
  ApplyWidth(out);
  *out << static_cast<long>(tid);
}

void BkCaptionPatternConverter::Convert(std::stringstream* out, const BkLogRecord&) {
  if (!m_text.empty()) *out << m_text;
}
