#include "BkPatternConverter.h"

#include "BkLogger.h"

#include <unistd.h>

#include <cstring>

BkPatternConverter::BkPatternConverter(const std::string& option) : m_option(option) {
  if (!m_option.empty()) {
    std::istringstream in(m_option);
    int width = 0;
    if (in >> width) m_width = width;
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

void BkDateTimePatternConverter::Convert(std::stringstream* out, const BkLogRecord& record) {
  char buffer[128] = {};
  // A text that does not fit, or an empty format, writes nothing.
  if (strftime(buffer, sizeof buffer, m_option.c_str(), &record.localTime) > 0) *out << buffer;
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
