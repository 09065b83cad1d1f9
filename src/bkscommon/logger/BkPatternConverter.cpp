#include "BkPatternConverter.h"

#include "BkLogger.h"

#include <unistd.h>

#include <algorithm>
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

}  // namespace

void BkDateTimePatternConverter::Convert(std::stringstream* out, const BkLogRecord& record) {
  // Many lines share a second: the text is formatted again only when the time differs.
  if (!m_cached || !SameSecond(m_cachedTime, record.localTime)) {
    char buffer[128] = {};
    // A text that does not fit, or an empty format, writes nothing.
    m_cachedText.assign(buffer, strftime(buffer, sizeof buffer, m_option.c_str(), &record.localTime));
    m_cachedTime = record.localTime;
    m_cached = true;
  }
  out->write(m_cachedText.data(), static_cast<std::streamsize>(m_cachedText.size()));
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
